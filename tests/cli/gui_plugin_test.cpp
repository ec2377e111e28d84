// The tool's plugin: loaded only where no other user could have put or changed it, only when it
// is of this build, and drawing on the offscreen platform whatever the environment says; the
// window program without a display.
#include "support/convert_tool.h"
#include "support/other_user.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace zumbrel;

namespace {

// Runs copies of the built binaries as child processes and checks their exit codes and the start
// of their error text. PluginPlaces gives each test its own temporary tree holding a copy of the
// tool and its plugin, so mode and owner changes and byte edits touch only that copy. Its draw
// asks the copy to render into DIR/drawn.png, outside bin(), so a test can check that a refused
// run left no picture. The platform and window-program tests instead run the binaries in
// ZUMBREL_BIN_DIR directly, each time with a changed environment.
const QString kPicture = QStringLiteral(ZUMBREL_TEST_DATA "/good/px6x4.png");

struct Finished {
    int exitCode = -1;
    QString err;
};

// Waits up to sixty seconds. A hang or an abnormal exit fails the test here, but the result is
// still returned, so the caller's own checks report too. Only standard error is kept; standard
// output is never read.
Finished run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "aborted: " << program.toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// A copy of the built tool and its plugin in DIR/tree/bin.
class PluginPlaces : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed, so no test sees another test's tree
    // or output.
    QTemporaryDir dir;
    QString tree() const { return dir.filePath("tree"); }
    QString bin() const { return dir.filePath("tree/bin"); }
    QString plugin() const { return bin() + "/zumbrel-convert-gui.so"; }

    // mkpath also creates tree(), the parent folder that the refusal cases spoil.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(bin()));
        for (const char* name : {"zumbrel-convert", "zumbrel-convert-gui.so"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(ZUMBREL_BIN_DIR "/") + name, bin() + '/' + name));
    }
    // The tool is started from the copy in bin(), and the missing-plugin test shows bin() is the
    // first folder searched, so the plugin used is the copy beside it.
    Finished draw() {
        return run(bin() + "/zumbrel-convert",
                   {"-w", "4", "--render", dir.filePath("drawn.png"), kPicture},
                   test::toolEnvironment());
    }
};

void setMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}
// A group of gid_t(-1) leaves the group unchanged, as POSIX chown defines. An ASSERT in a void
// helper returns only from the helper, so the test goes on after a failure.
void setOwner(const QString& path, uid_t uid) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid_t(-1)), 0);
}

} // namespace

TEST_F(PluginPlaces, APluginOthersCouldHaveChangedIsRefusedByNameWithTheReason) {
    // The untouched copy must draw first, so any later refusal comes from the one spoiled place.
    // Removing its output lets each case check that nothing was written.
    const Finished control = draw();
    ASSERT_EQ(control.exitCode, 0) << control.err.toStdString();
    ASSERT_TRUE(QFile::remove(dir.filePath("drawn.png")));
    struct Case {
        const char* what;
        // spoil puts in exactly one fault; mend restores mode 0755 or the current user as owner.
        std::function<void()> spoil, mend;
        QString reason;
    };
    // Group-writable (0775) is refused like world-writable. The parent tree() is checked as well
    // as bin(), and the reason names the folder that failed.
    const QList<Case> cases = {
        {"plugin writable by others", [&] { setMode(plugin(), 0666); },
         [&] { setMode(plugin(), 0755); }, "other users can write to it"},
        {"plugin writable by the group", [&] { setMode(plugin(), 0775); },
         [&] { setMode(plugin(), 0755); }, "other users can write to it"},
        {"folder writable by others", [&] { setMode(bin(), 0777); }, [&] { setMode(bin(), 0755); },
         "other users can write to its folder " + bin()},
        {"parent writable by others", [&] { setMode(tree(), 0777); },
         [&] { setMode(tree(), 0755); }, "other users can write to its folder " + tree()},
        {"plugin of another user", [&] { setOwner(plugin(), test::kNobody); },
         [&] { setOwner(plugin(), ::geteuid()); }, "it belongs to another user"},
        {"folder of another user", [&] { setOwner(bin(), test::kNobody); },
         [&] { setOwner(bin(), ::geteuid()); }, "its folder " + bin() + " belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const Finished r = draw();
        // Mending before any check keeps the next case from inheriting this fault, even when this
        // case fails.
        c.mend();
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith("zumbrel-convert: " + kPicture +
                                     ": cannot draw the text: "
                                     "the plugin " +
                                     plugin() + " is not used: " + c.reason))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("drawn.png")));
    }
    // A sticky folder others may write (as /tmp) lets no one else replace what is the user's.
    setMode(tree(), 01777);
    // The plugin and bin() are back to 0755 and owned by the current user, so only the sticky
    // parent differs from the control run.
    EXPECT_EQ(draw().exitCode, 0);
}

TEST_F(PluginPlaces, APluginOfAnotherBuildIsRefusedBeforeItsCodeRuns) {
    QFile f(plugin());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The interface id as another form of the interface would have it.
    const QByteArray prefix = "io.github.zumbrel.Zumbrel.ConvertGui/";
    // Fails if the prefix is absent, because otherwise the test would change nothing and prove
    // nothing.
    const qsizetype at = bytes.indexOf(prefix);
    ASSERT_GE(at, 0);
    char& c = bytes[at + prefix.size()];
    // Toggles the character after the prefix between '0' and '1'; any other character becomes '0'.
    // The length stays the same, so no offset in the file moves.
    c = c == '0' ? '1' : '0';
    ASSERT_TRUE(f.seek(0));
    // Overwrites from offset 0 with an array of the same size, so no truncation is needed.
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const Finished r = draw();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("the plugin " + plugin() +
                               " is not used: it was built for another version of "
                               "zumbrel-convert"))
        << r.err.toStdString();
}

// With the plugin removed, the message names the plugin and lists the folders searched, starting
// with bin().
TEST_F(PluginPlaces, AMissingPluginIsNamedWithThePictureAndTheFoldersLookedIn) {
    ASSERT_TRUE(QFile::remove(plugin()));
    const Finished drawn = draw();
    EXPECT_EQ(drawn.exitCode, 1);
    EXPECT_TRUE(drawn.err.startsWith("zumbrel-convert: " + kPicture +
                                     ": cannot draw the text: the plugin zumbrel-convert-gui.so "
                                     "is in none of " +
                                     bin() + ", "))
        << drawn.err.toStdString();
    // Reading a GIF without the plugin fails too, with a format error rather than a plugin error.
    const QString gif = QStringLiteral(ZUMBREL_TEST_DATA "/good/grad64x48.gif");
    const Finished read =
        run(bin() + "/zumbrel-convert", {"-w", "4", gif}, test::toolEnvironment());
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(read.err.startsWith("zumbrel-convert: " + gif + ": cannot read this format: "))
        << read.err.toStdString();
}

// Nothing of the tool needs a display: the platforms that would need one are not used.
TEST(ToolPlatform, DrawsWhateverTheEnvironmentSaysOfTheDisplay) {
    const QTemporaryDir dir;
    // Each set selects a display platform through QT_QPA_PLATFORM; the last leaves DISPLAY empty.
    // Every command must still exit 0, so the tool must not follow these settings.
    const QList<QList<std::pair<const char*, const char*>>> environments = {
        {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-77"}},
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":77"}},
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}},
    };
    const QList<QStringList> commands = {
        {"--render", dir.filePath("drawn.png"), kPicture},
        {"-m", "trace", kPicture},
        {"--sort-palette", kPicture},
    };
    for (const auto& settings : environments) {
        QProcessEnvironment env = test::toolEnvironment();
        for (const auto& [name, value] : settings)
            env.insert(name, value);
        for (const QStringList& args : commands) {
            // Names the platform and arguments of a failing run.
            SCOPED_TRACE((env.value("QT_QPA_PLATFORM") + ' ' + args.join(' ')).toStdString());
            const Finished r =
                run(ZUMBREL_BIN_DIR "/zumbrel-convert", QStringList{"-w", "4"} + args, env);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
    }
}

TEST(WindowProgram, WithoutADisplayItSaysSoAndNamesTheTool) {
    for (const char* display : {"", ":77"}) {
        SCOPED_TRACE(display);
        // Starts from the system environment rather than toolEnvironment and strips the platform
        // settings, so only DISPLAY, empty or ":77", decides. Both must give exit code 1 and a
        // hint naming the conversion tool.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", display);
        const Finished r = run(ZUMBREL_BIN_DIR "/zumbrel", {}, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith("zumbrel: needs a display")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("zumbrel-convert -o picture.txt picture.jpg"));
    }
}
