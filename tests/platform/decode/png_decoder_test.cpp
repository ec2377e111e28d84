/*
 * Decodes a hand-built 16-bit RGB PNG whose tRNS key must match in all sixteen bits of every
 * channel before a pixel turns transparent.
 */
#include "picture_bytes.h"
#include "platform/decode/picture_decoder.h"

#include <gtest/gtest.h>

using namespace zumbrel::platform;
using zumbrel::test::pngChunk;
using zumbrel::test::pngHeader;
using zumbrel::test::RecordingSink;
using zumbrel::test::zlib;

TEST(PngDecoder, SixteenBitRgbWithATransparentColourComparesAllSixteenBits) {
    // The transparent colour, one step off it, and its low bytes alone.
    const quint16 px[] = {0x1234, 0x5678, 0x9ABC, 0x1234, 0x5678, 0x9ABD, 0x0034, 0x0078, 0x00BC};
    // The row opens with filter byte 0, then each sample big-endian.
    QByteArray raw(1, '\0');
    for (quint16 v : px)
        raw.append(char(v >> 8)).append(char(v));
    const QByteArray png = pngHeader(3, 1, 16, 2, 0) +
                           pngChunk("tRNS", QByteArray("\x12\x34\x56\x78\x9A\xBC", 6)) +
                           pngChunk("IDAT", zlib(raw)) + pngChunk("IEND", {});
    RecordingSink sink;
    ASSERT_EQ(decodePicture(png, sink), DecodeStatus::Done);
    // BGRX: the exact key is flattened onto white, the near miss keeps its high bytes, and the low
    // bytes alone round blue 0xBC up to 1.
    const std::vector<std::uint8_t> bgrx = {255,  255, 255, 255, 0x9A, 0x56,
                                            0x12, 255, 1,   0,   0,    255};
    EXPECT_EQ(sink.row, bgrx);
}
