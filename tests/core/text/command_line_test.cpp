/*
 * Tests how program arguments become one file path. commandLineOf joins the arguments, and
 * commandLinePath takes the whole line as a single path, stripping one pair of surrounding quotes
 * only when they enclose something. isTextFileName accepts a .txt ending in any case, and rejects
 * "txt" with no dot.
 */
#include "text/command_line.h"

#include <gtest/gtest.h>

using namespace zumbrel::text;

TEST(CommandLine, WholeLineIsOnePathQuotesStripped) {
    struct Case {
        QStringList args;
        QString path;
    };
    for (const Case& c : {Case{{"/a b/c d.jpg"}, "/a b/c d.jpg"},
                          {{"/a", "b/c", "d.jpg"}, "/a b/c d.jpg"},
                          {{"\"/a b/c.jpg\""}, "/a b/c.jpg"},
                          {{"\"\""}, "\"\""},
                          {{"\"x"}, "\"x"},
                          {{}, ""}})
        EXPECT_EQ(commandLinePath(commandLineOf(c.args)), c.path) << c.path.toStdString();
    EXPECT_TRUE(isTextFileName("/x/a.TXT"));
    EXPECT_TRUE(isTextFileName(".txt"));
    EXPECT_FALSE(isTextFileName("/x/a.txt.jpg"));
    EXPECT_FALSE(isTextFileName("txt"));
}
