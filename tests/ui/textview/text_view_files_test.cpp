/*
 * Checks how the text view reads, opens, drops and saves files, with the messenger recording
 * message boxes and taking queued answers, and files recording file-dialog requests and taking
 * queued choices. Reads are checked for every byte kept, for binary data, missing files and
 * folders, and for what happens to the window title and state.TextPath. Saves are checked for
 * exact bytes, the overwrite question, filter extensions and names proposed from the current
 * paths. Failed or refused reads and writes must leave the view text, the title, state.TextPath
 * and the file on disk as they were.
 */
#include "support/file_size_limit.h"
#include "text/text_file_rules.h"
#include "text_view_fixture.h"

#include <QImage>
#include <QMimeData>

#include <functional>

using namespace zumbrel;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using test::TextViewTest;

namespace {
// The explicit length keeps all 13 bytes; the read and save tests share these bytes so a round
// trip can be compared exactly.
const QByteArray kSjisArt = QByteArray("\x81\x9a\x81\x9a  ab\r\n\x82\x60#", 13); // ★★  ab / Ａ#
}

TEST_F(TextViewTest, ReadTakesEveryByteAndNamesTheWindow) {
    const QString p = path("アート.txt");
    // The trailing "\r\n\x1A" stays in viewText, so reading drops no line break or end marker.
    writeBytes(p, kSjisArt + "\r\n\x1A");
    launcher.loadTextFile(p);
    EXPECT_TRUE(messenger.shown.isEmpty());
    EXPECT_EQ(view()->viewText(), engine::fromCodePage(kSjisArt) + QStringLiteral("\r\n\x1A"));
    EXPECT_EQ(view()->windowTitle(), QString::fromUtf8("アート.txt - Text View"));
    EXPECT_EQ(state.TextPath, p);
    EXPECT_TRUE(view()->picCopyBuf->hasPicture());

    // An empty file empties the view.
    writeBytes(path("empty.txt"), {});
    launcher.loadTextFile(path("empty.txt"));
    EXPECT_EQ(view()->viewText(), QString());
    EXPECT_FALSE(view()->picCopyBuf->hasPicture());
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("empty.txt - Text View"));
}

TEST_F(TextViewTest, FailedReadsKeepTheViewAndThePath) {
    launcher.showText(QStringLiteral("kept"));
    const QImage before = view()->picCopyBuf->picture();

    launcher.loadTextFile(path("missing.txt"));
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.shown[0].text,
              path("missing.txt") + QString::fromUtf8(" ファイルは存在しません。"));
    EXPECT_EQ(messenger.shown[0].icon, MsgIcon::Warning);

    // A folder gets the same message as a missing path.
    launcher.loadTextFile(dir.path()); // a folder is not a file
    EXPECT_EQ(messenger.lastText(), dir.path() + QString::fromUtf8(" ファイルは存在しません。"));

    // The embedded NUL marks the file as binary; the explicit size 5 keeps it, along with the
    // bytes after it.
    writeBytes(path("bin.dat"), QByteArray("ab\0cd", 5));
    messenger.answers = {MsgAnswer::No};
    launcher.loadTextFile(path("bin.dat"));
    EXPECT_EQ(messenger.shown.last().text,
              path("bin.dat") +
                  QString::fromUtf8(" はバイナリデータが含まれています。強行しますか？"));
    EXPECT_EQ(messenger.shown.last().buttons, MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(view()->viewText(), QStringLiteral("kept"));
    EXPECT_EQ(view()->picCopyBuf->picture(), before);
    // The view showed text without a file before, so the plain title and the empty path are what
    // "unchanged" means here.
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Text View"));
    EXPECT_TRUE(state.TextPath.isEmpty());

    messenger.answers = {MsgAnswer::Yes};
    launcher.loadTextFile(path("bin.dat"));
    // Forcing the read keeps the NUL as a character in the text.
    EXPECT_EQ(view()->viewText(), QString::fromLatin1("ab\0cd", 5));
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("bin.dat - Text View"));
    EXPECT_EQ(state.TextPath, path("bin.dat"));

    // Each of these messages is about the view's work and belongs to the view, although the
    // main window may be the active one (a text named on the command line, a drop).
    for (const auto& m : messenger.shown)
        EXPECT_EQ(m.owner, view()) << qPrintable(m.text);
}

TEST_F(TextViewTest, OpenGoesThroughTheDialog) {
    launcher.showText(QStringLiteral("x"));
    state.TextPath = path("old.txt");
    view()->mnuFileOpen->trigger(); // cancelled
    ASSERT_EQ(files.requests.size(), 1);
    const platform::FileDialogRequest& r = files.requests[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, QString::fromUtf8("入力ﾌｧｲﾙの選択"));
    EXPECT_EQ(r.flags, 0x281004);
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.filters.size(), 2);
    // The proposed name is the file part of state.TextPath.
    EXPECT_EQ(r.name, QStringLiteral("old.txt"));
    EXPECT_EQ(r.owner, view());
    EXPECT_EQ(state.TextPath, path("old.txt"));
    EXPECT_EQ(view()->viewText(), QStringLiteral("x"));

    writeBytes(path("new.txt"), "a\r\nb");
    files.answers = {{path("new.txt"), 1}};
    view()->mnuFileOpen->trigger();
    EXPECT_EQ(state.TextPath, path("new.txt"));
    EXPECT_EQ(view()->viewText(), QStringLiteral("a\r\nb"));
}

// A picture dropped or opened by mistake and refused must not become the file that the next
// 上書き保存 replaces: the save goes on naming the text that was read.
TEST_F(TextViewTest, RefusedReadsLeaveTheSaveTargetOnTheTextRead) {
    // The NUL bytes make this file read as binary, so the binary prompt comes up and is answered
    // No.
    const QByteArray photo("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 12);
    writeBytes(path("Wood.jpg"), photo);
    writeBytes(path("art.txt"), "art");
    launcher.loadTextFile(path("art.txt"));
    // The shown text now differs from art.txt while state.TextPath still names it, so a save that
    // went to the wrong file would show up.
    launcher.showText(QStringLiteral("edited"));

    struct Step {
        const char* how;
        std::function<void()> act;
    };
    QMimeData pictureDrop;
    pictureDrop.setUrls({QUrl::fromLocalFile(path("Wood.jpg"))});
    // The three steps reach a refusal in different ways: a dropped picture, a picture picked in
    // the open dialog, and a file that does not exist, which gets only the warning.
    const Step steps[] = {
        {"drop", [&] { dropData(pictureDrop); }},
        {"open dialog",
         [&] {
             files.answers = {{path("Wood.jpg"), 1}};
             view()->mnuFileOpen->trigger();
         }},
        {"missing file", [&] { launcher.loadTextFile(path("gone.txt")); }},
    };
    for (const Step& step : steps) {
        messenger.answers = {MsgAnswer::No}; // refuse the binary data
        step.act();
        EXPECT_EQ(state.TextPath, path("art.txt")) << step.how;
        EXPECT_EQ(view()->windowTitle(), QStringLiteral("art.txt - Text View")) << step.how;
        EXPECT_EQ(view()->viewText(), QStringLiteral("edited")) << step.how;

        // art.txt exists, so Yes answers the overwrite question.
        messenger.answers = {MsgAnswer::Yes}; // overwrite art.txt
        view()->mnuFileSave->trigger();
        EXPECT_TRUE(messenger.shown.last().text.startsWith(path("art.txt") + u' ')) << step.how;
        // The picture must keep its bytes, whichever refusal came before.
        EXPECT_EQ(readBytes(path("Wood.jpg")), photo) << step.how;
        EXPECT_EQ(readBytes(path("art.txt")), "edited") << step.how;
    }
}

TEST_F(TextViewTest, SaveWritesExactBytesAndAsksBeforeOverwriting) {
    const QString p = path("art.txt");
    writeBytes(p, kSjisArt);
    launcher.loadTextFile(p);
    view()->mnuFileSave->trigger(); // the file exists: asked, default No
    EXPECT_EQ(messenger.lastText(),
              p + QString::fromUtf8(" ファイルは既に存在します。\r\n上書きしますか？"));
    EXPECT_EQ(messenger.shown.last().buttons, MsgButtons::YesNoDefaultNo);
    // The file exists, so Save asks directly and never opens the save dialog.
    EXPECT_TRUE(files.requests.isEmpty());

    launcher.showText(engine::fromCodePage(kSjisArt) + QStringLiteral("\r\nz"));
    messenger.answers = {MsgAnswer::No};
    view()->mnuFileSave->trigger();
    EXPECT_EQ(readBytes(p), kSjisArt);
    messenger.answers = {MsgAnswer::Yes};
    view()->mnuFileSave->trigger();
    // The text is converted back to the bytes it was read from, so the file holds kSjisArt
    // followed by exactly "\r\nz".
    EXPECT_EQ(readBytes(p), kSjisArt + "\r\nz"); // no line break added
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("art.txt - Text View"));
}

TEST_F(TextViewTest, SaveAsProposesANameAndAppliesTheFilterExtension) {
    launcher.showText(QStringLiteral("AA\r\nBB"));
    // No text file yet: "無題", or the picture's name without its extension.
    files.answers = {{}};
    // With no state.TextPath yet, Save goes to the save dialog instead of writing.
    view()->mnuFileSave->trigger();
    ASSERT_EQ(files.requests.size(), 1);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].name, QString::fromUtf8("無題"));
    EXPECT_EQ(files.requests[0].title, QString::fromUtf8("出力ﾌｧｲﾙの選択"));
    EXPECT_EQ(files.requests[0].flags, 0x280804);
    EXPECT_EQ(files.requests[0].filters.size(), 4); // text, picture, all files, HTML page
    state.PicturePath = path("cat.jpg");
    view()->mnuFileSaveas->trigger();
    // The proposed name is the picture's base name, and the folder is the picture's folder.
    EXPECT_EQ(files.requests[1].name, QStringLiteral("cat"));
    EXPECT_EQ(files.requests[1].folder, dir.path());
    EXPECT_EQ(files.requests[1].filterIndex, 1);

    files.answers = {{path("a.bmp"), 1}};
    view()->mnuFileSaveas->trigger();
    // The text filter adds ".txt" even when the chosen name already ends in another extension:
    // "a.bmp" becomes "a.bmp.txt".
    EXPECT_EQ(readBytes(path("a.bmp.txt")), QByteArray("AA\r\nBB"));
    EXPECT_EQ(state.TextPath, path("a.bmp.txt"));
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("a.bmp.txt - Text View"));

    files.answers = {{path("pic.BMP"), 2}};
    view()->mnuFileSaveas->trigger();
    EXPECT_EQ(files.requests.last().filterIndex, 1); // proposed from "a.bmp.txt"
    // "pic.BMP" already has the picture extension in another case, so no extension is added.
    const QImage saved(path("pic.BMP"), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), view()->picCopyBuf->picture().size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), view()->picCopyBuf->picture());

    files.answers = {{path("b"), 2}};
    view()->mnuFileSaveas->trigger();
    EXPECT_EQ(files.requests.last().filterIndex, 2);
    // A name without an extension gets ".bmp" from the picture filter.
    EXPECT_FALSE(QImage(path("b.bmp"), "BMP").isNull());

    files.answers = {{path("page"), 4}};
    view()->mnuFileSaveas->trigger();
    // The HTML page writes each CRLF as "\n" inside the pre block.
    EXPECT_TRUE(readBytes(path("page.html")).contains("<pre>AA\nBB</pre>"));
    view()->mnuFileSaveas->trigger();
    EXPECT_EQ(files.requests.last().filterIndex, 4); // proposed from "page.html"
}

TEST_F(TextViewTest, BmpSaveWithoutAPictureIsRefused) {
    launcher.showText(QString());
    writeBytes(path("keep.bmp"), "old");
    messenger.answers = {MsgAnswer::Yes};
    saveTo(path("keep.bmp"));
    EXPECT_EQ(messenger.lastText(), QString::fromUtf8("画像形式での保存はできません。"));
    EXPECT_EQ(messenger.shown.last().icon, MsgIcon::Warning);
    EXPECT_EQ(readBytes(path("keep.bmp")), QByteArray("old"));
    // The refused save still sets the title to the chosen name.
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("keep.bmp - Text View"));
    saveTo(path("none.bmp"));
    EXPECT_FALSE(QFile::exists(path("none.bmp")));
}

TEST_F(TextViewTest, FailedSavesKeepTheOldFile) {
    // 4000 bytes of text, well over the 1024-byte limit used below.
    launcher.showText(QString(4000, u'x'));
    const QString ro = path("ro.txt");
    writeBytes(ro, "precious");
    // Read-only permissions make the write fail after Yes answers the overwrite question.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    messenger.answers = {MsgAnswer::Yes};
    saveTo(ro);
    EXPECT_EQ(messenger.lastText(), ro + QString::fromUtf8("に保存できません。"));
    EXPECT_EQ(messenger.shown.last().icon, MsgIcon::Error);
    EXPECT_EQ(readBytes(ro), QByteArray("precious"));
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Text View"));

    // A write cut short: the size limit stops the new file part way.
    const QString p = path("cut.txt");
    writeBytes(p, "old text");
    messenger.answers = {MsgAnswer::Yes};
    // The write stops part way at the limit, yet the old bytes must survive.
    ASSERT_TRUE(test::withFileSizeLimit(1024, [&] { saveTo(p); }));
    EXPECT_EQ(messenger.lastText(), p + QString::fromUtf8("に保存できません。"));
    EXPECT_EQ(readBytes(p), QByteArray("old text"));
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Text View"));

    // An empty text is written as an empty file.
    launcher.showText(QString());
    // An empty text still creates the file, with zero bytes.
    saveTo(path("empty.txt"));
    EXPECT_TRUE(QFile::exists(path("empty.txt")));
    EXPECT_EQ(readBytes(path("empty.txt")), QByteArray());
}
