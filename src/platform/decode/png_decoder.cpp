// PNG through libpng: every colour type, bit depth, tRNS and interlace, flattened onto white with
// the arithmetic the picture box has always used. Ancillary chunks are skipped unread.
#include "platform/decode/decoders.h"

#include <csetjmp>
#include <cstring>
#include <memory>

#include <png.h>

namespace zumbrel::platform::decode {
namespace {

struct Reader {
    ByteSource* in;
    std::jmp_buf jump;
    DecodeStatus status = DecodeStatus::NotPicture;
    // Bytes of the signature or of the current kept chunk still to hand to libpng.
    qint64 passLeft = 8;
};

[[noreturn]] void fail(png_structp png, DecodeStatus status) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    r->status = status;
    std::longjmp(r->jump, 1);
}

[[noreturn]] void onError(png_structp png, png_const_charp) {
    fail(png, DecodeStatus::NotPicture);
}
void onWarning(png_structp, png_const_charp) {}

// libpng sees only the chunks that make the picture: the critical ones and tRNS. The others
// (text, eXIf, ICC profiles, animation frames, ...) are passed over unread, so neither their
// size nor their content costs anything.
void readData(png_structp png, png_bytep out, size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    ByteSource& in = *r->in;
    while (length) {
        if (r->passLeft == 0) {
            if (!in.fill(8)) fail(png, DecodeStatus::NotPicture); // cut file
            const std::uint8_t* h = in.data();
            const qint64 size = qint64(h[0]) << 24 | h[1] << 16 | h[2] << 8 | h[3];
            const bool ancillary = (h[4] & 0x20) != 0;
            if (ancillary && std::memcmp(h + 4, "tRNS", 4) != 0) {
                in.consume(8);
                if (!in.skip(size_t(size) + 4)) fail(png, DecodeStatus::NotPicture);
                continue;
            }
            r->passLeft = 8 + size + 4;
        }
        const size_t take = size_t(std::min<qint64>(qint64(length), r->passLeft));
        if (!in.read(out, take)) fail(png, DecodeStatus::NotPicture); // cut file
        r->passLeft -= qint64(take);
        out += take;
        length -= take;
    }
}

inline std::uint8_t to8(unsigned v16) {
    return std::uint8_t((v16 + 128) / 257);
}
// 16-bit channels are premultiplied at 16 bits and narrowed before the blend.
inline std::uint8_t overWhite16(unsigned c, unsigned a) {
    const std::uint64_t t = std::uint64_t(c) * a;
    const unsigned pm = unsigned((t + (t >> 16) + 0x8000) >> 16);
    return std::uint8_t(to8(pm) + 255 - to8(a));
}
inline unsigned be16(const std::uint8_t* p) {
    return unsigned(p[0]) << 8 | p[1];
}
inline void put(std::uint8_t* o, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    o[0] = b;
    o[1] = g;
    o[2] = r;
    o[3] = 0xFF;
}

// What one raw row (after unpacking to a byte a sample) becomes.
struct Layout {
    int colorType = 0;
    int depth = 0;
    bool hasTrns = false;
    png_color_16 trans{};
    // Palette and small gray depths: a table of finished BGRX pixels.
    std::uint32_t table[256]{};
    int tableSize = 0;
};

void convertRow(const Layout& l, const std::uint8_t* in, std::uint8_t* out, int width) {
    switch (l.colorType) {
    case PNG_COLOR_TYPE_PALETTE:
        for (int x = 0; x < width; ++x) {
            const int i = in[x] < l.tableSize ? in[x] : 0; // out of range shows entry 0
            std::memcpy(out + 4 * x, &l.table[i], 4);
        }
        return;
    case PNG_COLOR_TYPE_GRAY:
        if (l.depth == 16) {
            for (int x = 0; x < width; ++x) {
                const unsigned v = be16(in + 2 * x);
                const std::uint8_t g = l.hasTrns && v == l.trans.gray ? 255 : to8(v);
                put(out + 4 * x, g, g, g);
            }
        } else {
            for (int x = 0; x < width; ++x)
                std::memcpy(out + 4 * x, &l.table[in[x]], 4);
        }
        return;
    case PNG_COLOR_TYPE_RGB:
        if (l.depth == 16) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 6 * x;
                const unsigned r = be16(p), g = be16(p + 2), b = be16(p + 4);
                // At 16 bits the transparent colour is compared whole.
                if (l.hasTrns && r == l.trans.red && g == l.trans.green && b == l.trans.blue)
                    put(out + 4 * x, 255, 255, 255);
                else
                    put(out + 4 * x, to8(r), to8(g), to8(b));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 3 * x;
                // libpng compares the low bytes of the transparent colour.
                if (l.hasTrns && p[0] == (l.trans.red & 0xFF) && p[1] == (l.trans.green & 0xFF) &&
                    p[2] == (l.trans.blue & 0xFF))
                    put(out + 4 * x, 255, 255, 255);
                else
                    put(out + 4 * x, p[0], p[1], p[2]);
            }
        }
        return;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (l.depth == 16) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 8 * x;
                const unsigned a = be16(p + 6);
                put(out + 4 * x, overWhite16(be16(p), a), overWhite16(be16(p + 2), a),
                    overWhite16(be16(p + 4), a));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                put(out + 4 * x, overWhite(p[0], p[3]), overWhite(p[1], p[3]),
                    overWhite(p[2], p[3]));
            }
        }
        return;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (int x = 0; x < width; ++x) {
            std::uint8_t g;
            if (l.depth == 16) {
                const std::uint8_t* p = in + 4 * x;
                g = overWhite16(be16(p), be16(p + 2));
            } else {
                const std::uint8_t* p = in + 2 * x;
                g = overWhite(p[0], p[1]);
            }
            put(out + 4 * x, g, g, g);
        }
        return;
    }
}

// The table for palettes and for gray below 16 bits; false for the kinds left to Qt's reader.
bool buildTable(png_structp png, png_infop info, Layout& l) {
    png_bytep alpha = nullptr;
    int numTrans = 0;
    png_color_16p transColor = nullptr;
    if (l.hasTrns) png_get_tRNS(png, info, &alpha, &numTrans, &transColor);
    const auto entry = [](unsigned r, unsigned g, unsigned b, unsigned a) {
        const std::uint8_t px[4] = {overWhite(b, a), overWhite(g, a), overWhite(r, a), 0xFF};
        std::uint32_t v;
        std::memcpy(&v, px, 4);
        return v;
    };
    if (l.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &palette, &count) || count < 1 || count > 256) return false;
        if (l.depth == 1 && count < 2) return false;
        for (int i = 0; i < count; ++i) {
            const unsigned a = alpha && i < numTrans ? alpha[i] : 255;
            l.table[i] = entry(palette[i].red, palette[i].green, palette[i].blue, a);
        }
        // A 1-bit picture always has two entries; an index past the palette shows entry 0.
        l.tableSize = l.depth == 1 ? 2 : count;
        return true;
    }
    if (l.colorType == PNG_COLOR_TYPE_GRAY && l.depth < 16) {
        const int count = 1 << l.depth;
        for (int i = 0; i < count; ++i) {
            const unsigned c = unsigned(i * 255 / (count - 1));
            l.table[i] = entry(c, c, c, 255);
        }
        // A transparent gray shows the white background.
        if (transColor && transColor->gray < count) l.table[transColor->gray] = entry(0, 0, 0, 0);
        l.tableSize = count;
    }
    return true;
}

struct Buffers {
    std::unique_ptr<std::uint8_t[]> rows; // one row, or the whole picture when interlaced
};

// libpng's errors jump back to run(); nothing here needs unwinding.
[[gnu::noinline]] DecodeStatus decodeRows(png_structp png, png_infop info, Reader& reader,
                                          Layout& l, Buffers& buf, RowSink& sink) {
    png_set_read_fn(png, &reader, readData);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, 1 << 20);
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &w, &h, &l.depth, &l.colorType, &interlace, nullptr, nullptr);
    l.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (l.hasTrns) {
        png_bytep alpha = nullptr;
        int numTrans = 0;
        png_color_16p transColor = nullptr;
        png_get_tRNS(png, info, &alpha, &numTrans, &transColor);
        if (transColor) l.trans = *transColor;
    }
    if (!buildTable(png, info, l)) return DecodeStatus::OtherFormat;

    if (l.depth < 8) png_set_packing(png);
    const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Passes fill the rows in turn, so an interlaced picture is gathered whole first.
    const qint64 own = qint64(rowBytes) * (passes > 1 ? qint64(h) : 1);
    const DecodeStatus size = sizeRule(w, h, own);
    if (size != DecodeStatus::Done) return size;
    const int width = int(w);
    const int height = int(h);
    sink.reserve(own);
    if (!sink.start(width, height)) return DecodeStatus::TooLarge;
    buf.rows.reset(new (std::nothrow) std::uint8_t[size_t(own)]);
    if (!buf.rows) return DecodeStatus::OutOfMemory;

    if (passes == 1) {
        for (int y = 0; y < height; ++y) {
            png_read_row(png, buf.rows.get(), nullptr);
            convertRow(l, buf.rows.get(), sink.rowBuffer(y), width);
            sink.rowDone(y);
        }
    } else {
        std::memset(buf.rows.get(), 0, size_t(own));
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y)
                png_read_row(png, buf.rows.get() + size_t(y) * rowBytes, nullptr);
        for (int y = 0; y < height; ++y) {
            convertRow(l, buf.rows.get() + size_t(y) * rowBytes, sink.rowBuffer(y), width);
            sink.rowDone(y);
        }
    }
    // The end chunk belongs to the picture; whatever follows it is never read.
    png_read_end(png, nullptr);
    return DecodeStatus::Done;
}

DecodeStatus run(png_structp png, png_infop info, Reader& reader, Layout& l, Buffers& buf,
                 RowSink& sink) {
    if (setjmp(reader.jump)) return reader.status;
    return decodeRows(png, info, reader, l, buf, sink);
}

} // namespace

DecodeStatus decodePng(ByteSource& in, RowSink& sink) {
    Reader reader;
    reader.in = &in;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    if (!png) return DecodeStatus::OutOfMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return DecodeStatus::OutOfMemory;
    }
    Layout layout;
    Buffers buffers;
    const DecodeStatus status = run(png, info, reader, layout, buffers, sink);
    png_destroy_read_struct(&png, &info, nullptr);
    return status;
}

} // namespace zumbrel::platform::decode
