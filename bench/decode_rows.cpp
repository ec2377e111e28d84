// Decodes one picture file into a one-row sink, as a streaming conversion takes the rows, and
// exits: the decoders alone, with nothing of Qt but QtCore loaded. Timed by
// bench/compare_decode.sh.
#include "platform/decode/picture_decoder.h"

#include <cstdio>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode_rows FILE\n");
        return 2;
    }
    RowSum sink;
    const int fd = openPictureFile(QByteArray(argv[1]));
    const DecodeStatus status = fd >= 0 ? decodePicture(fd, sink) : DecodeStatus::NotPicture;
    if (fd >= 0) ::close(fd);
    return status == DecodeStatus::Done ? 0 : 1;
}
