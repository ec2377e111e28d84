// Decodes one picture file and exits: the decoders alone (rows into a one-row sink, as a
// streaming conversion takes them) or the window's loader (the whole shown picture), for timing
// against djpeg and a plain Qt reader with bench/compare_decode.sh.
#include "platform/decode/picture_decoder.h"
#include "platform/surface.h"

#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

using namespace zumbrel::platform;

namespace {

class RowSum : public RowSink {
public:
    std::uint64_t sum = 0;
    bool start(int width, int) override {
        m_row.resize(size_t(width) * 4);
        return true;
    }
    std::uint8_t* rowBuffer(int) override { return m_row.data(); }
    void rowDone(int) override { sum += m_row[0]; }

private:
    std::vector<std::uint8_t> m_row;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: decode_file rows|window|qt|app FILE\n");
        return 2;
    }
    const char* mode = argv[1];
    if (std::strcmp(mode, "rows") == 0) {
        RowSum sink;
        const int fd = openPictureFile(QByteArray(argv[2]));
        const DecodeStatus status = fd >= 0 ? decodePicture(fd, sink) : DecodeStatus::NotPicture;
        if (fd >= 0) ::close(fd);
        return status == DecodeStatus::Done ? 0 : 1;
    }
    QGuiApplication app(argc, argv);
    if (std::strcmp(mode, "app") == 0) return 0;
    if (std::strcmp(mode, "window") == 0)
        return loadPicture(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    // The reader as the window used it before: Qt's decoder and a conversion to RGB32.
    QImage img;
    if (!QImageReader(QString::fromLocal8Bit(argv[2])).read(&img)) return 1;
    return img.convertToFormat(QImage::Format_RGB32).isNull() ? 1 : 0;
}
