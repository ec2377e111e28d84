/*
 * Checks that clsComDlg turns its Filter, Flags, DialogTitle, FileName and FilterIndex properties
 * into one FileDialogRequest for a scripted backend, and that it copies the backend's answer back
 * into FileName and FilterIndex. Each test sets the properties, may queue an answer in
 * ScriptedFileDialog, and calls setAction. The backend records every request it gets, so the test
 * can read that record and the dialog's properties afterwards. A separate test matches
 * toolkitFilter's output against sample names with QDir::match.
 */
#include "dialogs/cls_com_dlg.h"
#include "support/scripted_file_dialog.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zumbrel::dialogs;
using namespace zumbrel::platform;
using zumbrel::test::ScriptedFileDialog;

TEST(ComDlg, PassesFiltersNameAndFolder) {
    ScriptedFileDialog backend;
    clsComDlg dlg(backend);
    // Six |-separated fields make three description and pattern pairs, so filters has 3 entries
    // and filters[1] is the bmp pair.
    dlg.Filter = QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(txt)|*.txt|画像ﾌｧｲﾙ(bmp)|*.bmp|全てのﾌｧｲﾙ(*.*)|*.*");
    dlg.Flags = kSaveFlags;
    dlg.DialogTitle = QString::fromUtf8("出力ﾌｧｲﾙの選択");
    dlg.FileName = QStringLiteral("/home/u/art/cat.txt");
    dlg.FilterIndex = 2;
    // The queued answer, a path and a filter index, is what the backend returns for the next
    // request, and the dialog writes both back into its own properties.
    backend.answers.append({QStringLiteral("/tmp/x.bmp"), 2});
    dlg.setAction(2);
    ASSERT_EQ(backend.requests.size(), 1);
    const FileDialogRequest& r = backend.requests[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.filters.size(), 3);
    EXPECT_EQ(toolkitFilter(r.filters[1]), QString::fromUtf8("画像ﾌｧｲﾙ(bmp) (*.bmp)"));
    // FileName is split into its last part for the name and its folder for the folder.
    EXPECT_EQ(r.name, QStringLiteral("cat.txt"));
    EXPECT_EQ(r.folder, QStringLiteral("/home/u/art"));
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(dlg.FileName, QStringLiteral("/tmp/x.bmp"));
    EXPECT_EQ(dlg.FilterIndex, 2);
}

TEST(ComDlg, CancelEmptiesTheNameAndKeepsTheIndex) {
    ScriptedFileDialog backend;
    clsComDlg dlg(backend);
    dlg.Filter = QStringLiteral("a|*.bmp;*.dib|b|*.*");
    // A name with no folder and 8 + 300 = 308 characters: the request gets an empty folder and a
    // name cut to 255 characters.
    dlg.FileName = QStringLiteral("bare.bmp") + QString(300, u'x');
    dlg.FilterIndex = 1;
    // No answer is queued, so this is the cancel case: FileName is emptied while FilterIndex stays
    // at 1.
    dlg.setAction(1);
    EXPECT_EQ(backend.requests[0].folder, QString());
    EXPECT_EQ(backend.requests[0].name.size(), 255);
    // Patterns joined by ';' become space-separated inside the parentheses the toolkit reads.
    EXPECT_EQ(toolkitFilter(backend.requests[0].filters[0]), QStringLiteral("a (*.bmp *.dib)"));
    EXPECT_EQ(dlg.FileName, QString());
    EXPECT_EQ(dlg.FilterIndex, 1);
}

TEST(ComDlg, ToolkitFiltersListWhatTheirPatternsMean) {
    struct Case {
        const char* patterns;
        const char* file;
        bool listed;
    };
    const Case cases[] = {
        {"*.*", "README", true}, // every file, a name without a dot too
        {"*.*", "a.txt", true},         {"*.txt", "a.txt", true},        {"*.txt", "README", false},
        {"*.bmp;*.dib", "b.dib", true}, {"*.bmp;*.dib", "b.jpg", false},
    };
    for (const Case& c : cases) {
        const QString filter =
            toolkitFilter({QStringLiteral("d"), QString::fromLatin1(c.patterns)});
        // Takes the text inside the last parentheses, so a description with its own parentheses
        // does not interfere: "d (*.bmp *.dib)" gives "*.bmp *.dib", which is then split on spaces
        // for QDir::match.
        const QString inner = filter.section(u'(', -1).chopped(1);
        EXPECT_EQ(QDir::match(inner.split(u' '), QString::fromLatin1(c.file)), c.listed)
            << c.patterns << " " << c.file;
    }
    // The pattern *.* becomes *, which also lists names without a dot, while the description keeps
    // its own "(*.*)" text.
    EXPECT_EQ(toolkitFilter({QString::fromUtf8("全てのﾌｧｲﾙ(*.*)"), QStringLiteral("*.*")}),
              QString::fromUtf8("全てのﾌｧｲﾙ(*.*) (*)"));
}
