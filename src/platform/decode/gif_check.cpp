// Counts the pixels a GIF's first image really holds by running its LZW codes without keeping
// any picture: Qt's reader fills a cut image with background instead of failing.
#include "platform/decode/decoders.h"

#include <cstring>

namespace zumbrel::platform::decode {
namespace {

quint16 le16(const std::uint8_t* p) {
    return quint16(p[0] | p[1] << 8);
}

// Bits of the image data, read across its sub-blocks.
class SubBlocks {
public:
    explicit SubBlocks(ByteSource& in) : m_in(in) {}
    // The next code of `bits` bits, or -1 when the data ends.
    int code(int bits) {
        while (m_have < bits) {
            if (m_left == 0) {
                std::uint8_t len = 0;
                if (m_ended || !m_in.read(&len, 1) || len == 0) {
                    m_ended = true;
                    return -1;
                }
                m_left = len;
            }
            std::uint8_t b = 0;
            if (!m_in.read(&b, 1)) {
                m_ended = true;
                return -1;
            }
            --m_left;
            m_acc |= quint32(b) << m_have;
            m_have += 8;
        }
        const int c = int(m_acc & ((1u << bits) - 1));
        m_acc >>= bits;
        m_have -= bits;
        return c;
    }

private:
    ByteSource& m_in;
    quint32 m_acc = 0;
    int m_have = 0;
    int m_left = 0;
    bool m_ended = false;
};

// Decoded pixels of one image's LZW data, counting string lengths only.
qint64 lzwPixels(ByteSource& in, int minCodeSize, qint64 wanted) {
    if (minCodeSize < 1 || minCodeSize > 11) return 0;
    SubBlocks data(in);
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    static thread_local quint16 length[4096];
    int next = end + 1;
    int bits = minCodeSize + 1;
    int prev = -1;
    qint64 count = 0;
    while (count < wanted) {
        const int c = data.code(bits);
        if (c < 0 || c == end) break;
        if (c == clear) {
            next = end + 1;
            bits = minCodeSize + 1;
            prev = -1;
            continue;
        }
        int len;
        if (c < clear) {
            len = 1;
        } else if (c < next && c > end) {
            len = length[c];
        } else if (c == next && prev >= 0) {
            len = (prev < clear ? 1 : length[prev]) + 1; // the code being defined
        } else {
            break; // a code that does not exist yet: damaged data
        }
        if (prev >= 0 && next < 4096) {
            length[next] = quint16((prev < clear ? 1 : length[prev]) + 1);
            ++next;
            if (next == (1 << bits) && bits < 12) ++bits;
        }
        count += len;
        prev = c;
    }
    return count;
}

} // namespace

DecodeStatus checkGif(ByteSource& in) {
    std::uint8_t screen[13];
    if (!in.read(screen, 13)) return DecodeStatus::NotPicture;
    const qint64 sw = le16(screen + 6), sh = le16(screen + 8);
    const DecodeStatus size = sizeRule(sw, sh, 0);
    if (size != DecodeStatus::Done) return size;
    if ((screen[10] & 0x80) && !in.skip(3 * (size_t(2) << (screen[10] & 7))))
        return DecodeStatus::NotPicture;
    for (;;) {
        std::uint8_t tag = 0;
        if (!in.read(&tag, 1)) return DecodeStatus::NotPicture;
        if (tag == 0x21) { // extension: label, then sub-blocks
            std::uint8_t len = 0;
            if (!in.skip(1)) return DecodeStatus::NotPicture;
            do {
                if (!in.read(&len, 1) || !in.skip(len)) return DecodeStatus::NotPicture;
            } while (len != 0);
        } else if (tag == 0x2C) {
            std::uint8_t d[9];
            if (!in.read(d, 9)) return DecodeStatus::NotPicture;
            const qint64 w = le16(d + 4), h = le16(d + 6);
            if ((d[8] & 0x80) && !in.skip(3 * (size_t(2) << (d[8] & 7))))
                return DecodeStatus::NotPicture;
            std::uint8_t minCode = 0;
            if (!in.read(&minCode, 1)) return DecodeStatus::NotPicture;
            if (lzwPixels(in, minCode, w * h) < w * h) return DecodeStatus::NotPicture;
            return DecodeStatus::OtherFormat; // complete: Qt's reader decodes it
        } else {
            return DecodeStatus::NotPicture; // the trailer or junk before any image
        }
    }
}

} // namespace zumbrel::platform::decode
