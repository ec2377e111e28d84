// Progressive JPEGs of flat gray with as many scans as asked, every scan a legal step: a DC scan,
// then for each component and coefficient a first scan and its refinements (14 scans each).
// Every AC scan holds only end-of-band runs, so a large picture costs a few bytes a scan.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <utility>

namespace zumbrel::test {

class JpegBits {
public:
    void put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((value >> i) & 1);
            if (++m_used == 8) flush();
        }
    }
    QByteArray finish() {
        while (m_used) // padded with ones
            put(1, 1);
        return std::exchange(m_out, QByteArray());
    }

private:
    void flush() {
        m_out.append(char(m_byte));
        if (m_byte == 0xFF) m_out.append('\0');
        m_byte = 0;
        m_used = 0;
    }
    QByteArray m_out;
    unsigned m_byte = 0;
    int m_used = 0;
};

inline QByteArray jpegSegment(unsigned char marker, const QByteArray& body) {
    QByteArray s("\xFF");
    s.append(char(marker)).append(char((body.size() + 2) >> 8)).append(char(body.size() + 2));
    return s + body;
}

// scans of at most 1 + components * 63 * 14; repeatScan adds the last scan once more, a
// refinement of nothing.
inline QByteArray progressiveJpeg(int width, int height, int components, int scans,
                                  bool repeatScan = false) {
    QByteArray out("\xFF\xD8", 2);
    out += jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray sof;
    sof.append('\x08').append(char(height >> 8)).append(char(height));
    sof.append(char(width >> 8)).append(char(width)).append(char(components));
    for (int c = 1; c <= components; ++c)
        sof.append(char(c)).append('\x11').append('\0');
    out += jpegSegment(0xC2, sof);
    // DC: one code, difference 0. AC: the end-of-band runs EOB0..EOB14, 4 bits each.
    QByteArray dht("\x00\x01", 2);
    dht += QByteArray(15, '\0') + QByteArray(1, '\0');
    dht += QByteArray("\x10\x00\x00\x00\x0F", 5) + QByteArray(12, '\0');
    for (int r = 0; r <= 14; ++r)
        dht.append(char(r << 4));
    out += jpegSegment(0xC4, dht);

    const long blocks = long((width + 7) / 8) * ((height + 7) / 8);
    const auto sos = [&](int comp, int k, int ah, int al) {
        QByteArray body;
        body.append(char(comp ? 1 : components));
        for (int c = 1; c <= components; ++c)
            if (!comp || c == comp) body.append(char(c)).append('\0');
        body.append(char(k)).append(char(k)).append(char(ah << 4 | al));
        out += jpegSegment(0xDA, body);
        JpegBits bits;
        if (!comp) {
            for (long b = 0; b < blocks * components; ++b)
                bits.put(0, 1);
        } else {
            for (long left = blocks; left > 0;) {
                const long run = std::min<long>(left, 32767);
                int r = 0;
                while ((2L << r) <= run)
                    ++r;
                bits.put(unsigned(r), 4);
                bits.put(unsigned(run - (1L << r)), r);
                left -= run;
            }
        }
        out += bits.finish();
    };
    int made = 0;
    int last[4] = {};
    for (; made < scans; ++made) {
        if (made == 0) {
            sos(0, 0, 0, 0);
            continue;
        }
        const int i = made - 1;
        const int step = i % 14, k = i / 14 % 63 + 1, comp = i / (14 * 63) + 1;
        last[0] = comp, last[1] = k, last[2] = step ? 14 - step : 0, last[3] = 13 - step;
        sos(comp, k, last[2], last[3]);
    }
    if (repeatScan) sos(last[0], last[1], last[2], last[3]);
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

} // namespace zumbrel::test
