// Uncompressed BMP (1, 4, 8, 24 and 32 bits a pixel) read directly; compressed, bit-field and
// unusual headers go to Qt's reader.
#include "platform/decode/decoders.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace zumbrel::platform::decode {
namespace {

quint32 le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24;
}
constexpr qint64 kRowBlockBytes = 256 * 1024;

quint16 le16(const std::uint8_t* p) {
    return quint16(p[0] | p[1] << 8);
}

// Whether run-length data reaches its end-of-picture code, or the row past the last, before the
// input ends: Qt's reader would show the missing rows black.
bool rleWhole(ByteSource& in, qint64 height, int bits) {
    qint64 y = 0;
    std::uint8_t code[2];
    while (y < height) {
        if (!in.read(code, 2)) return false;
        if (code[0] != 0) continue; // a run of one colour
        switch (code[1]) {
        case 0: // end of line
            ++y;
            break;
        case 1: // end of picture
            return true;
        case 2: // a move right and up
            if (!in.read(code, 2)) return false;
            y += code[1];
            break;
        default: { // pixels as they are, padded to 16 bits
            const qint64 bytes = bits == 4 ? (code[1] + 1) / 2 : code[1];
            if (!in.skip(size_t((bytes + 1) & ~qint64(1)))) return false;
        }
        }
    }
    return true;
}

constexpr int kFileHeader = 14;

// What decoding needs of the file header and the info header.
struct BmpHeader {
    qint64 offBits = 0;
    quint32 headerSize = 0;
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    int planes = 0;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    // Bytes a colour table entry takes: the oldest header's entries have no fourth byte.
    int paletteEntryBytes() const { return headerSize == 12 ? 3 : 4; }
};

// The colour table as rows use it: 256 entries, those past the file's own black.
struct Palette {
    std::uint32_t colors[256];
    int size = 0;
};

// Reads the file header and the info header, leaving the source just past the info header's
// first 40 bytes (all of an older one).
DecodeStatus readHeader(ByteSource& in, BmpHeader& header) {
    std::uint8_t head[kFileHeader + 40];
    if (!in.read(head, kFileHeader + 4)) return DecodeStatus::NotPicture;
    // Qt's reader takes the offset as a signed number and ignores one below its position.
    header.offBits = qint32(le32(head + 10));
    header.headerSize = le32(head + 14);
    if (header.headerSize == 12) {
        if (!in.read(head + 18, 8)) return DecodeStatus::NotPicture;
        header.width = qint16(le16(head + 18));
        header.height = qint16(le16(head + 20));
        header.planes = le16(head + 22);
        header.bits = le16(head + 24);
    } else if (header.headerSize >= 16 && header.headerSize <= 124) {
        // OS/2 2.x headers (16 to 64 bytes) end early: the fields they lack are 0.
        const quint32 known = std::min<quint32>(header.headerSize, 40);
        std::memset(head + 18, 0, 36);
        if (!in.read(head + 18, known - 4)) return DecodeStatus::NotPicture;
        header.width = qint32(le32(head + 18));
        header.height = qint32(le32(head + 22));
        header.planes = le16(head + 26);
        header.bits = le16(head + 28);
        header.compression = le32(head + 30);
        header.colorsUsed = le32(head + 46);
    } else {
        return DecodeStatus::OtherFormat;
    }
    return DecodeStatus::Done;
}

// Uncompressed kinds left to Qt's reader (bit fields, 16 bits, newer headers with a colour
// table) must still hold every row: that reader fills missing ones with blank pixels.
DecodeStatus leaveToQt(ByteSource& in, const BmpHeader& header) {
    const qint64 w = qAbs(header.width), h = qAbs(header.height);
    if (w > kMaxPictureSide || h > kMaxPictureSide) return DecodeStatus::SideTooLarge;
    const int bits = header.bits;
    const quint32 compression = header.compression;
    const qint64 start = std::max<qint64>(header.offBits, kFileHeader + header.headerSize);
    if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
        // Run-length data is walked from the first offset Qt's reader may take; it reads the
        // colour table first, so only data at or past the table's end is walked.
        const qint64 read = kFileHeader + std::min<quint32>(header.headerSize, 40);
        const qint64 table = qint64(header.colorsUsed ? header.colorsUsed : 1u << bits) * 4;
        const qint64 rle = std::max(start, kFileHeader + header.headerSize + table);
        return in.skip(size_t(rle - read)) && rleWhole(in, h, bits) ? DecodeStatus::OtherFormat
                                                                    : DecodeStatus::NotPicture;
    }
    if (compression != 0 && compression != 3) return DecodeStatus::OtherFormat;
    const qint64 end = start + (w * bits + 31) / 32 * 4 * h;
    std::uint8_t last = 0;
    return end > 0 && in.readAt(end - 1, &last, 1) ? DecodeStatus::OtherFormat
                                                   : DecodeStatus::NotPicture;
}

// The colour table: 4 bytes an entry (3 in the oldest header), blue first.
DecodeStatus readPalette(ByteSource& in, const BmpHeader& header, Palette& palette) {
    if (header.bits > 8) return DecodeStatus::Done;
    const quint32 colors = header.colorsUsed ? header.colorsUsed : 1u << header.bits;
    if (colors > 256) return DecodeStatus::NotPicture;
    if (header.bits == 1 && colors < 2) return leaveToQt(in, header);
    const int entry = header.paletteEntryBytes();
    for (quint32 i = 0; i < colors; ++i) {
        std::uint8_t e[4];
        if (!in.read(e, size_t(entry))) return DecodeStatus::NotPicture;
        const std::uint8_t px[4] = {e[0], e[1], e[2], 0xFF};
        std::memcpy(&palette.colors[i], px, 4);
    }
    palette.size = int(colors);
    // Indices past the table show black.
    const std::uint8_t black[4] = {0, 0, 0, 0xFF};
    for (int i = palette.size; i < 256; ++i)
        std::memcpy(&palette.colors[i], black, 4);
    return DecodeStatus::Done;
}

// One file row of w pixels into 4 bytes a pixel, blue first.
void convertRow(const std::uint8_t* p, int w, int bits, const Palette& palette, std::uint8_t* out) {
    const std::uint32_t* table = palette.colors;
    switch (bits) {
    case 1:
        for (int x = 0; x < w; ++x)
            std::memcpy(out + 4 * x, &table[(p[x >> 3] >> (7 - (x & 7))) & 1], 4);
        break;
    case 4:
        for (int x = 0; x < w; ++x)
            std::memcpy(out + 4 * x, &table[(p[x >> 1] >> (x & 1 ? 0 : 4)) & 15], 4);
        break;
    case 8:
        for (int x = 0; x < w; ++x)
            std::memcpy(out + 4 * x, &table[p[x]], 4);
        break;
    case 24:
        for (int x = 0; x < w; ++x) {
            out[4 * x] = p[3 * x];
            out[4 * x + 1] = p[3 * x + 1];
            out[4 * x + 2] = p[3 * x + 2];
            out[4 * x + 3] = 0xFF;
        }
        break;
    case 32:
        for (int x = 0; x < w; ++x) {
            std::memcpy(out + 4 * x, p + 4 * x, 3);
            out[4 * x + 3] = 0xFF;
        }
        break;
    }
}

// The pixel rows of a picture of positive width and height, top row first to the sink.
DecodeStatus readRows(ByteSource& in, const BmpHeader& header, bool topDown, const Palette& palette,
                      RowSink& sink) {
    // The pixels start at the offset the header gives, unless it points back into the headers.
    const qint64 consumed =
        kFileHeader + header.headerSize + qint64(palette.size) * header.paletteEntryBytes();
    const qint64 dataStart = std::max<qint64>(header.offBits, consumed);

    const qint64 stride = (header.width * header.bits + 31) / 32 * 4;
    // Rows are read in blocks; a bottom-up file is read from its end so rows still go out top
    // first.
    const qint64 blockRows = std::clamp<qint64>(kRowBlockBytes / stride, 1, header.height);
    const DecodeStatus size = sizeRule(header.width, header.height, stride * blockRows);
    if (size != DecodeStatus::Done) return size;
    const int w = int(header.width);
    const int h = int(header.height);
    sink.reserve(stride * blockRows);
    if (!sink.start(w, h)) return DecodeStatus::TooLarge;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow)
                                              std::uint8_t[size_t(stride * blockRows)]);
    if (!block) return DecodeStatus::OutOfMemory;
    for (int y0 = 0; y0 < h; y0 += int(blockRows)) {
        const int n = int(std::min<qint64>(blockRows, h - y0));
        // File rows [first, first + n) hold picture rows y0 .. y0 + n - 1, in one order or the
        // other.
        const qint64 first = topDown ? y0 : h - y0 - n;
        if (!in.readAt(dataStart + first * stride, block.get(), size_t(n * stride)))
            return DecodeStatus::NotPicture; // cut
        for (int i = 0; i < n; ++i) {
            const int y = y0 + i;
            convertRow(block.get() + (topDown ? i : n - 1 - i) * stride, w, header.bits, palette,
                       sink.rowBuffer(y));
            sink.rowDone(y);
        }
    }
    return DecodeStatus::Done;
}

} // namespace

DecodeStatus decodeBmp(ByteSource& in, RowSink& sink) {
    BmpHeader header;
    const DecodeStatus read = readHeader(in, header);
    if (read != DecodeStatus::Done) return read;
    // Newer headers keep their colour table where Qt's reader does not look for it; the OS/2 2.x
    // and other rare headers are Qt's too, once checked whole.
    if (header.headerSize != 12 && header.headerSize != 40 &&
        (header.bits <= 8 || (header.headerSize != 108 && header.headerSize != 124)))
        return leaveToQt(in, header);
    if (header.headerSize > 40 && !in.skip(header.headerSize - 40)) return DecodeStatus::NotPicture;
    const int bits = header.bits;
    if (header.compression != 0 || header.planes != 1 ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return leaveToQt(in, header);
    const bool topDown = header.height < 0;
    header.height = qAbs(header.height);
    if (header.width <= 0 || header.height <= 0) return DecodeStatus::NotPicture;

    Palette palette;
    const DecodeStatus table = readPalette(in, header, palette);
    if (table != DecodeStatus::Done) return table;
    return readRows(in, header, topDown, palette, sink);
}

} // namespace zumbrel::platform::decode
