#include "engine/code_page.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;

TEST(CodePage, MapsBothWays) {
    struct Case {
        const char* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"\\~", QByteArray("\x5C\x7E")}, // backslash and tilde stay ASCII
        {"圏国", QByteArray("\x8C\x97\x8D\x91")},
        {"　", QByteArray("\x81\x40")},
        {"ｱ", QByteArray("\xB1")},
        {"①", QByteArray("\x87\x40")},  // NEC extension
        {"髙", QByteArray("\xFB\xFC")}, // IBM extension
        {"＼～", QByteArray("\x81\x5F\x81\x60")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toCodePage(QString::fromUtf8(c.text)), c.bytes);
        EXPECT_EQ(fromCodePage(c.bytes), QString::fromUtf8(c.text));
    }
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMark) {
    EXPECT_EQ(toCodePage(QString::fromUtf8("a¥é😀b")), QByteArray("a???b"));
    // The replacement character too: it once came out as two bytes that decode as two of them.
    EXPECT_EQ(toCodePage(QString::fromUtf16(u"\uFFFD")), QByteArray("?"));
    // A byte that was not a character when read is written back as "?", not as a code.
    EXPECT_EQ(toCodePage(fromCodePage(QByteArray("a\x82", 2))), QByteArray("a?"));
}

TEST(CodePage, DuplicateCodesWriteTheirPreferredTwin) {
    // NEC-selected IBM extensions and NEC row 13 duplicates read fine but are written as the
    // codes Windows prefers, so such a file does not come back byte for byte.
    EXPECT_EQ(fromCodePage(QByteArray("\xED\x40")), QString::fromUtf8("纊"));
    EXPECT_EQ(toCodePage(QString::fromUtf8("纊")), QByteArray("\xFA\x5C"));
    EXPECT_EQ(toCodePage(fromCodePage(QByteArray("\x87\x90"))), QByteArray("\x81\xE0"));
}

TEST(CodePage, InvalidBytesDecodeToReplacementCharacters) {
    const QString s = fromCodePage(QByteArray("a\x80\xFF\x81", 4)); // last: lead byte at the end
    EXPECT_EQ(s, QString::fromUtf16(u"a\uFFFD\uFFFD\uFFFD"));
    EXPECT_EQ(fromCodePage(QByteArray("\x81\x20z", 3)), QString::fromUtf16(u"\uFFFD z"));
    EXPECT_EQ(fromCodePage(QByteArray("\x1A\r\n", 3)), QString::fromUtf16(u"\x1A\r\n"));
}

TEST(CodePage, EveryDecodedPairEncodesBack) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char b[2] = {char(lead), char(trail)};
            const QString s = fromCodePage(QByteArrayView(b, 2));
            if (s.size() != 1 || s[0] == QChar(0xFFFD)) continue;
            const QByteArray back = toCodePage(s);
            // Duplicated NEC/IBM codes encode to their preferred twin, which decodes the same.
            ASSERT_EQ(fromCodePage(back), s) << std::hex << lead << " " << trail;
        }
    }
}
