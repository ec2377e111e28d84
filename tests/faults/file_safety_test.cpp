// Saves against other users: links planted in shared folders, and a read-only program folder.
#include "io/atomic_file.h"
#include "messages/messages.h"
#include "settings/settings.h"
#include "support/other_user.h"
#include "ui/textview/text_view_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace zumbrel;

namespace {

class LinkSaves : public test::TextViewTest {
protected:
    // Saves through the text view, answering yes to the overwrite question; true when saved.
    bool save(const QString& p, const QString& text) {
        launcher.showText(text);
        messenger.shown.clear();
        messenger.answers = {platform::MsgAnswer::Yes};
        saveTo(p);
        return messenger.shown.isEmpty() || messenger.lastText() != msg::saveFailed(p);
    }
    QString linkTarget(const QString& p) { return QFileInfo(p).symLinkTarget(); }

    // A folder as /tmp is: sticky, writable by all, owned by this user (root in CI).
    QString sharedFolder() {
        const QString shared = path("shared");
        EXPECT_TRUE(QDir().mkdir(shared));
        EXPECT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        // Others must be able to reach it through the test's private folder.
        EXPECT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        return shared;
    }
};

} // namespace

TEST_F(LinkSaves, AnOrdinaryLinkUpdatesTheFileItLeadsToAndStays) {
    QDir().mkdir(path("real"));
    const QString target = path("real/art.txt");
    writeBytes(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    struct Case {
        const char* name;
        QString linkTo; // as written in the link
    } cases[] = {{"absolute.txt", target}, {"relative.txt", QStringLiteral("real/art.txt")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = path(c.name);
        ASSERT_TRUE(QFile::link(c.linkTo, link));
        ASSERT_TRUE(save(link, QString::fromLatin1(c.name)));
        EXPECT_EQ(readBytes(target), QByteArray(c.name));
        io::FileWriter piecewise(QFile::encodeName(link)); // the tool's --output
        ASSERT_TRUE(piecewise.open() && piecewise.write("piece", 5) && piecewise.commit());
        EXPECT_EQ(readBytes(target), QByteArray("piece"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(linkTarget(link), target);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its permissions";
        EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    // The picture save takes the same way.
    converted = QImage(4, 4, QImage::Format_RGB32);
    converted.fill(Qt::white);
    const QString bmpTarget = path("real/art.bmp");
    writeBytes(bmpTarget, "old");
    ASSERT_TRUE(QFile::link(bmpTarget, path("pic.bmp")));
    ASSERT_TRUE(save(path("pic.bmp"), QStringLiteral("#")));
    EXPECT_TRUE(readBytes(bmpTarget).startsWith("BM"));
    EXPECT_TRUE(QFileInfo(path("pic.bmp")).isSymLink());
}

TEST_F(LinkSaves, ALinkPlantedByAnotherUserInASharedFolderIsNotFollowed) {
    if (!test::canChangeUser()) GTEST_SKIP() << "needs root to act as another user";
    const QString shared = sharedFolder();
    const QString victim = path("victim.txt");
    writeBytes(victim, "mine");
    const QByteArray victimName = QFile::encodeName(victim);
    const QByteArray planted = QFile::encodeName(shared + "/out.txt");
    const QByteArray plantedChain = QFile::encodeName(shared + "/hop");
    ASSERT_TRUE(test::runAsUser(test::kNobody, [&] {
        return ::symlink(victimName.constData(), planted.constData()) == 0 &&
               ::symlink(victimName.constData(), plantedChain.constData()) == 0;
    }));
    // The user's own link leading into the planted one is no way round it.
    const QString own = path("own.txt");
    ASSERT_TRUE(QFile::link(shared + "/hop", own));

    for (const QString& p : {shared + "/out.txt", own}) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(save(p, QStringLiteral("hijacked")));
        EXPECT_EQ(messenger.shown.last().icon, platform::MsgIcon::Error);
        EXPECT_EQ(readBytes(victim), QByteArray("mine"));
        EXPECT_FALSE(io::writeFileAtomically(p, "hijacked"));
        EXPECT_FALSE(settings::writeSettingsFile(p, settings::Settings()));
        io::FileWriter piecewise(QFile::encodeName(p)); // the tool's --output
        EXPECT_FALSE(piecewise.open() && piecewise.write("hijacked", 8) && piecewise.commit());
        EXPECT_EQ(readBytes(victim), QByteArray("mine"));
    }
    EXPECT_TRUE(QFileInfo(shared + "/out.txt").isSymLink());
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST_F(LinkSaves, AnotherUsersLinkInTheirFolderOrOneOthersCanWriteIsNotFollowed) {
    if (!test::canChangeUser()) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString victim = path("victim.txt");
    writeBytes(victim, "mine");
    const QByteArray victimName = QFile::encodeName(victim);
    struct Case {
        const char* folder;
        mode_t mode;
        uid_t owner;
    } cases[] = {
        {"theirs", 0755, test::kNobody},           // another user's own folder
        {"open", 0777, ::geteuid()},               // writable by all, not sticky
        {"group", 0775, ::geteuid()},              // writable by its group
        {"their_shared", 01777, test::kOtherUser}, // a third user's shared folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = path(c.folder);
        ASSERT_TRUE(QDir().mkdir(folder));
        const QByteArray f = QFile::encodeName(folder);
        ASSERT_EQ(::chmod(f.constData(), c.mode), 0);
        ASSERT_EQ(::chown(f.constData(), c.owner, c.owner), 0);
        const QByteArray planted = f + "/out.txt";
        // Planted by nobody: made by root, then handed over, where nobody could not write.
        ASSERT_EQ(::symlink(victimName.constData(), planted.constData()), 0);
        ASSERT_EQ(::lchown(planted.constData(), test::kNobody, test::kNobody), 0);
        const QString p = folder + "/out.txt";
        EXPECT_FALSE(save(p, QStringLiteral("hijacked")));
        EXPECT_FALSE(io::writeFileAtomically(p, "hijacked"));
        io::FileWriter piecewise(planted); // the tool's --output and --output-dir
        EXPECT_FALSE(piecewise.open() && piecewise.write("hijacked", 8) && piecewise.commit());
        EXPECT_EQ(readBytes(victim), QByteArray("mine"));
        EXPECT_TRUE(QFileInfo(p).isSymLink());
    }
}

TEST_F(LinkSaves, LinksInASharedFolderOfTheirOwnerOrOfThisUserAreFollowed) {
    if (!test::canChangeUser()) GTEST_SKIP() << "needs root to act as another user";
    const QString shared = sharedFolder();
    // This user's own link in the shared folder.
    const QString target = path("art.txt");
    writeBytes(target, "old");
    ASSERT_TRUE(QFile::link(target, shared + "/mine.txt"));
    EXPECT_TRUE(save(shared + "/mine.txt", QStringLiteral("new")));
    EXPECT_EQ(readBytes(target), QByteArray("new"));

    // Another user's shared folder (as their /tmp/x): their link there is theirs to make.
    const QString theirs = path("theirs");
    ASSERT_TRUE(QDir().mkdir(theirs));
    const QByteArray t = QFile::encodeName(theirs);
    ASSERT_EQ(::chmod(t.constData(), 01777), 0);
    ASSERT_EQ(::chown(t.constData(), test::kNobody, test::kNobody), 0);
    const QByteArray linkName = QFile::encodeName(theirs + "/art.txt");
    const QByteArray targetName = QFile::encodeName(target);
    ASSERT_TRUE(test::runAsUser(test::kNobody, [&] {
        return ::symlink(targetName.constData(), linkName.constData()) == 0;
    }));
    EXPECT_TRUE(save(theirs + "/art.txt", QStringLiteral("newer")));
    EXPECT_EQ(readBytes(target), QByteArray("newer"));
}

TEST(ReadOnlyProgramFolder, AWritableSettingsFileThereIsStillSaved) {
    // Root writes any folder: it plays an ordinary owner; an ordinary user runs it as itself.
    const bool root = test::canChangeUser();
    const auto asOwner = [root](auto&& f) {
        return root ? test::runAsUser(test::kNobody, f) : f();
    };
    QTemporaryDir top;
    ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const QString program = top.filePath("program");
    ASSERT_TRUE(QDir().mkdir(program));
    const QString ini = program + "/Zumbrel.ini";
    settings::Settings old, changed;
    changed.TextWidth = 123;
    changed.MainWindow = {10, 20, 3000, 2000, 0};
    ASSERT_TRUE(settings::writeSettingsFile(ini, old));
    const QByteArray p = QFile::encodeName(program), i = QFile::encodeName(ini);
    if (root) {
        ASSERT_EQ(::chown(p.constData(), test::kNobody, test::kNobody), 0);
        ASSERT_EQ(::chown(i.constData(), test::kNobody, test::kNobody), 0);
    }
    ASSERT_EQ(::chmod(p.constData(), 0555), 0);

    // As its ordinary owner, who may write the file but not the folder.
    EXPECT_TRUE(asOwner([&] { return settings::writeSettingsFile(ini, changed); }));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), settings::iniBytes(changed));
    EXPECT_EQ(QDir(program).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A read-only file there stays as it is.
    ASSERT_EQ(::chmod(i.constData(), 0444), 0);
    EXPECT_FALSE(asOwner([&] { return settings::writeSettingsFile(ini, old); }));
    f.seek(0);
    EXPECT_EQ(f.readAll(), settings::iniBytes(changed));
    ::chmod(p.constData(), 0755);
}
