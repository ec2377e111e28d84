/*
 * Tests the pure rules behind text files: detecting binary content, proposing a save name and
 * filter, adding the extension a filter implies, building the window caption, and normalising line
 * breaks from the clipboard.
 */
#include "text/text_file_rules.h"

#include <gtest/gtest.h>

using namespace zumbrel::text;

// Bytes 0–7, 14–25 and 28–31 mark content as binary; 8–13, 26, 27 and everything from 32 up count
// as text. Each byte is tested alone and again after CR LF and a two-byte sequence. An empty
// buffer is not binary.
TEST(TextFileRules, BinCheckMarksOnlyTheControlBytesOutsideTheTextSet) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char c = char(b);
        const bool text = b >= 32 || (b >= 8 && b <= 13) || b == 26 || b == 27;
        EXPECT_EQ(looksBinary(QByteArrayView(&c, 1)), !text);
        // Found wherever it stands, after text bytes too.
        const QByteArray buf = QByteArray("ab\r\n\x81\x40", 6) + c + "z";
        EXPECT_EQ(looksBinary(buf), !text);
    }
    EXPECT_FALSE(looksBinary(QByteArray()));
}

// An existing text path is proposed unchanged, and its extension picks the filter: txt 1, bmp 2,
// html 4, anything else or none 3. Without a text path, the picture path minus its last extension
// is proposed, and with neither path, a fixed default name.
TEST(TextFileRules, SaveDialogProposals) {
    struct Case {
        const char* textPath;
        const char* picturePath;
        const char* name;
        int filter;
    };
    const Case cases[] = {
        {"/d/a.txt", "/p/x.jpg", "/d/a.txt", 1},
        {"/d/a.TXT", "", "/d/a.TXT", 1},
        {"/d/a.Bmp", "", "/d/a.Bmp", 2},
        {"/d/a.text", "", "/d/a.text", 3},
        {"/d/a.HTML", "", "/d/a.HTML", 4},
        {"/d/a", "", "/d/a", 3},
        {"", "/p/b.jpg", "/p/b", 1},
        {"", "/p.d/b", "/p.d/b", 1},
        {"", "/p/b.tar.gz", "/p/b.tar", 1},
        {"", "", "無題", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textPath);
        const QString text = QString::fromUtf8(c.textPath);
        EXPECT_EQ(saveSuggestedName(text, QString::fromUtf8(c.picturePath)),
                  QString::fromUtf8(c.name));
        // The filter rule is only checked when a text path exists.
        if (!text.isEmpty()) {
            EXPECT_EQ(saveFilterIndexFor(text), c.filter);
        }
    }
}

// The filter's extension is appended, never substituted, unless the name already ends with it in
// any case. Filters 1 and 3 both add .txt, 2 adds .bmp, and 4 adds .html but also accepts .htm, so
// a.txt under filter 2 becomes a.txt.bmp.
TEST(TextFileRules, SaveExtensionFollowsTheFilter) {
    struct Case {
        const char* chosen;
        int filter;
        const char* saved;
    };
    const Case cases[] = {
        {"a.bmp", 1, "a.bmp.txt"}, {"a", 2, "a.bmp"},           {"a.BMP", 2, "a.BMP"},
        {"a.txt", 2, "a.txt.bmp"}, {"a.jpg", 3, "a.jpg.txt"},   {"a.TxT", 3, "a.TxT"},
        {"a.txt", 1, "a.txt"},     {"a", 1, "a.txt"},           {"a", 4, "a.html"},
        {"a.htm", 4, "a.htm"},     {"a.html", 3, "a.html.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(withSaveExtension(QString::fromUtf8(c.chosen), c.filter),
                  QString::fromUtf8(c.saved));
    }
}

// The caption is the file name alone followed by " - Text View".
TEST(TextFileRules, Caption) {
    EXPECT_EQ(fileCaption(QStringLiteral("/home/u/アート.txt")),
              QString::fromUtf8("アート.txt - Text View"));
}

// A lone LF becomes CR LF, while an existing CR LF and a lone CR are both kept as they are.
TEST(TextFileRules, ClipboardLineBreaksBecomeCrLf) {
    EXPECT_EQ(clipboardTextToView(QStringLiteral("a\r\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(clipboardTextToView(QStringLiteral("\na\nb\r\n\n")),
              QStringLiteral("\r\na\r\nb\r\n\r\n"));
    EXPECT_EQ(clipboardTextToView(QStringLiteral("a\rb")), QStringLiteral("a\rb"));
}
