// Pictures built byte by byte for the decoders, and a sink that records what a decoder hands over.
#pragma once

#include "platform/decode/picture_decoder.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace zumbrel::test {

// Records what a decoder hands over; can refuse the picture or keep nothing but a row.
class RecordingSink : public platform::RowSink {
public:
    bool accept = true;
    int width = 0, height = 0;
    std::vector<int> rows;
    std::vector<std::uint8_t> row;
    bool start(int w, int h) override {
        width = w;
        height = h;
        row.assign(size_t(w) * 4, 0);
        return accept;
    }
    std::uint8_t* rowBuffer(int) override { return row.data(); }
    void rowDone(int y) override { rows.push_back(y); }
};

inline quint32 crc32(const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
inline QByteArray be32(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}
inline QByteArray pngChunk(const char* type, const QByteArray& body) {
    const QByteArray typed = QByteArray(type) + body;
    return be32(quint32(body.size())) + typed + be32(crc32(typed));
}
inline QByteArray zlib(const QByteArray& raw) {
    return qCompress(raw, 9).mid(4); // without Qt's length prefix
}
inline QByteArray pngHeader(quint32 w, quint32 h, int depth, int colorType, int interlace) {
    QByteArray ihdr = be32(w) + be32(h);
    ihdr.append(char(depth)).append(char(colorType)).append('\0').append('\0');
    ihdr.append(char(interlace));
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr);
}

inline QByteArray le32(quint32 v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}
// A bitmap with an info header of headerSize bytes (OS/2 2.x ones may be shorter than 40), a gray
// colour table for 4 and 8 bits, and the pixel data as given.
inline QByteArray bmpFile(quint32 headerSize, qint32 w, qint32 h, int bits, quint32 compression,
                          const QByteArray& pixels) {
    QByteArray info = le32(headerSize) + le32(quint32(w)) + le32(quint32(h));
    info.append('\1').append('\0').append(char(bits)).append('\0');
    info += le32(compression) + le32(quint32(pixels.size())) + le32(2835) + le32(2835);
    info += le32(0) + le32(0);
    info = info.left(qsizetype(headerSize)).leftJustified(qsizetype(headerSize), '\0');
    QByteArray table;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i)
            table += QByteArray(3, char(i * 255 / ((1 << bits) - 1))) + '\0';
    const quint32 offset = quint32(14 + info.size() + table.size());
    return "BM" + le32(offset + quint32(pixels.size())) + le32(0) + le32(offset) + info + table +
           pixels;
}

} // namespace zumbrel::test
