#include "messages/messages.h"

#include <gtest/gtest.h>

namespace msg = zumbrel::msg;

TEST(Messages, PathComesFirst) {
    EXPECT_EQ(msg::overwriteQuestion(QStringLiteral("/a.txt")),
              QString::fromUtf8("/a.txt ファイルは既に存在します。\r\n上書きしますか？"));
    EXPECT_EQ(msg::saveFailed(QStringLiteral("/a.txt")),
              QString::fromUtf8("/a.txtに保存できません。"));
}

// The tool names a file by the bytes it was given, which need not be valid text.
TEST(Messages, SaveFailedKeepsTheFileNameBytes) {
    const QByteArray name("/tmp/\x82\xa0\xff.txt");
    EXPECT_EQ(msg::saveFailed(name), name + QByteArray("に保存できません。"));
}
