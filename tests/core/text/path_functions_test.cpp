/*
 * Tests splitting a path into file name, folder and path without extension, under Windows and
 * POSIX rules.
 */
#include "text/path_functions.h"

#include <gtest/gtest.h>

using namespace zumbrel::text;

TEST(PathFunctions, WindowsRules) {
    struct Case {
        QString path, name, dir, noExt;
    };
    const Case cases[] = {
        {R"(C:\a\b.bmp)", "b.bmp", R"(C:\a)", R"(C:\a\b)"},
        {R"(C:b.bmp)", "b.bmp", "C:", "C:b"},
        {"b.bmp", "b.bmp", "", "b"},
        {R"(C:\b.bmp)", "b.bmp", R"(C:\)", R"(C:\b)"},
        {R"(C:\a\)", "", R"(C:\a)", R"(C:\a\)"},
        {R"(\\server\share\x.txt)", "x.txt", R"(\\server\share)", R"(\\server\share\x)"},
        {R"(C:\a.d\b)", "b", R"(C:\a.d)", R"(C:\a.d\b)"},
        {"b.tar.gz", "b.tar.gz", "", "b.tar"},
        {R"(\b.bmp)", "b.bmp", R"(\)", R"(\b)"},
        {QString::fromUtf8(R"(C:\画像\絵.jpg)"), QString::fromUtf8("絵.jpg"),
         QString::fromUtf8(R"(C:\画像)"), QString::fromUtf8(R"(C:\画像\絵)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(fileNamePart(c.path, PathStyle::Windows), c.name);
        EXPECT_EQ(folderPart(c.path, PathStyle::Windows), c.dir);
        EXPECT_EQ(withoutExtension(c.path, PathStyle::Windows), c.noExt);
    }
}

// Under POSIX, backslash and colon are ordinary name characters. A name that starts with its only
// dot, such as .hidden, is taken entirely as an extension, which leaves /x/.
TEST(PathFunctions, PosixRules) {
    struct Case {
        QString path, name, dir, noExt;
    };
    const Case cases[] = {
        {"/home/u/b.bmp", "b.bmp", "/home/u", "/home/u/b"},
        {"/b.bmp", "b.bmp", "/", "/b"},
        {"b.bmp", "b.bmp", "", "b"},
        {"/home/u/", "", "/home/u", "/home/u/"},
        {"/a.d/b", "b", "/a.d", "/a.d/b"},
        {"/x/b.tar.gz", "b.tar.gz", "/x", "/x/b.tar"},
        {R"(/x/a\b:c.txt)", R"(a\b:c.txt)", "/x", R"(/x/a\b:c)"},
        {"/x/.hidden", ".hidden", "/x", "/x/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(fileNamePart(c.path, PathStyle::Posix), c.name);
        EXPECT_EQ(folderPart(c.path, PathStyle::Posix), c.dir);
        EXPECT_EQ(withoutExtension(c.path, PathStyle::Posix), c.noExt);
    }
}
