// An install into a fresh prefix: the programs run from there, find their manual, and the
// desktop files, icons, metadata, manual pages and completion are where the desktop looks.
#include "platform/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

namespace {

using namespace zumbrel;

// Result of one child run; exitCode keeps -1 when the child did not end normally, so any test
// expecting 0 fails instead of reading garbage.
struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program and waits up to 120000 ms; a timeout is only a non-fatal expectation failure,
// so the caller still gets whatever state the process is in and carries on.
Finished run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    // A crash or kill yields the default Finished: exitCode -1 and empty output, never the partial
    // stdout of the dead child.
    if (p.exitStatus() != QProcess::NormalExit) return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// A missing or unreadable file gives an empty array, so comparisons against expected text fail
// rather than stop the test.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The long options the built tool's --help lists.
std::set<std::string> helpOptions() {
    // Uses the built tool, not the installed one, so the installed manual page and completion are
    // checked against what the build really offers.
    const Finished help = run(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), {"--help"});
    std::set<std::string> options;
    // The first character after "--" must be a letter or digit, so a bare "--" in the help text is
    // not taken for an option; repeats collapse in the set.
    static const QRegularExpression option(QStringLiteral("--[a-z0-9][a-z0-9-]*"));
    for (const auto& m : option.globalMatch(QString::fromUtf8(help.out)))
        options.insert(m.captured().toStdString());
    return options;
}

// The data folder is the program folder's parent plus share/zumbrel, after cleaning the path: a
// trailing slash and "." parts drop out, so "/tmp/x/./bin" gives "/tmp/x/share/zumbrel".
TEST(ProgramPaths, TheDataFolderIsFoundFromTheProgramsOwnFolder) {
    const struct {
        const char* programDir;
        const char* dataDir;
    } cases[] = {
        {"/usr/bin", "/usr/share/zumbrel"},
        {"/opt/zumbrel/bin", "/opt/zumbrel/share/zumbrel"},
        {"/home/a b/.local/bin/", "/home/a b/.local/share/zumbrel"},
        {"/tmp/x/./bin", "/tmp/x/share/zumbrel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::dataDirFor(c.programDir), QString(c.dataDir)) << c.programDir;
}

// The manual is looked for beside the program first, then in the data folder; an empty string
// means neither has one.
TEST(ProgramPaths, AManualBesideTheProgramComesBeforeTheInstalledOne) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath("bin");
    const QString data = platform::dataDirFor(bin);
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(data));
    EXPECT_EQ(platform::manualPathFor(bin, data), QString());
    // Order matters: the data folder's copy is written first and found alone, then the one in bin
    // appears and must win over it.
    for (const QString& dir : {data, bin}) {
        QFile f(QDir(dir).filePath("Manual.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_EQ(platform::manualPathFor(bin, data), f.fileName());
    }
    // A folder of that name is not a manual.
    ASSERT_TRUE(QDir(bin).remove("Manual.txt") && QDir(bin).mkdir("Manual.txt"));
    // After bin's Manual.txt becomes a folder, the lookup falls back to the data folder's regular
    // file.
    EXPECT_EQ(platform::manualPathFor(bin, data), QDir(data).filePath("Manual.txt"));
}

// An install under the system's prefix never keeps its settings beside the program, root
// included, who may write there; the build tree, ~/.local/bin and unpacked copies stay portable.
TEST(ProgramPaths, SettingsNeverGoIntoASystemFolder) {
    QTemporaryDir config, home, unpacked;
    ASSERT_TRUE(config.isValid() && home.isValid() && unpacked.isValid());
    const QString inConfig = QDir(config.path()).filePath("Zumbrel.ini");
    // Root's view of a system folder: writable, and still not written.
    if (::geteuid() == 0) {
        EXPECT_TRUE(QFileInfo(QStringLiteral("/usr/bin")).isWritable());
    }
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin", "/usr/sbin"}) {
        EXPECT_TRUE(platform::isSystemFolder(dir)) << dir;
        EXPECT_EQ(platform::iniPathFor(dir, config.path()), inConfig) << dir;
    }
    const QString localBin = home.filePath(".local/bin"), unpackedBin = unpacked.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(localBin) && QDir().mkpath(unpackedBin));
    // The build tree counts as portable too, so running tests from it keeps Zumbrel.ini beside the
    // built programs.
    for (const QString& dir : {localBin, unpackedBin, QStringLiteral(ZUMBREL_BIN_DIR)}) {
        EXPECT_FALSE(platform::isSystemFolder(dir)) << dir.toStdString();
        EXPECT_EQ(platform::iniPathFor(dir, config.path()), QDir(dir).filePath("Zumbrel.ini"))
            << dir.toStdString();
    }
}

// Installs the build once per suite into a temporary prefix with cmake --install; every test then
// reads files or runs programs under that prefix, and a failed install fails each test in SetUp
// rather than aborting the suite.
class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held by a static pointer so the tree lives across all tests of the suite; deleting it in
        // TearDownTestSuite removes the whole installed tree.
        prefix = new QTemporaryDir;
        const Finished install = run(QStringLiteral(ZUMBREL_CMAKE),
                                     {"--install", ZUMBREL_BUILD_DIR, "--prefix", prefix->path()});
        installed = install.exitCode == 0;
        // cmake's stdout and stderr are printed once here, since each test only reports that the
        // install failed.
        if (!installed) std::fputs(install.out + install.err, stderr);
    }
    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed) << "cmake --install failed"; }

    static QString path(const QString& relative) { return prefix->filePath(relative); }

    static inline QTemporaryDir* prefix = nullptr;
    static inline bool installed = false;
};

// For each picture, the built and installed tools run with identical arguments and their outputs
// must match byte for byte.
TEST_F(InstalledTree, TheInstalledToolConvertsAsTheBuiltOne) {
    for (const char* picture : {"good/px6x4.png", "good/grad64x48.jpg"}) {
        const QStringList args{"--width", "12", QStringLiteral(ZUMBREL_TEST_DATA "/") + picture};
        const Finished built = run(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
        const Finished installedRun = run(path("bin/zumbrel-convert"), args);
        // The built tool's failure is fatal, as an empty reference output would make the
        // comparison below meaningless.
        ASSERT_EQ(built.exitCode, 0) << picture << built.err.constData();
        EXPECT_EQ(installedRun.exitCode, 0) << picture << installedRun.err.constData();
        EXPECT_FALSE(built.out.isEmpty());
        EXPECT_EQ(installedRun.out, built.out) << picture;
    }
    EXPECT_TRUE(QFileInfo(path("bin/zumbrel")).isExecutable());
}

TEST_F(InstalledTree, TheInstalledToolDrawsThroughItsPluginInTheLibraryFolder) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString png = out.filePath("drawn.png");
    // --render writes a picture file; reading its format back as "png" shows drawing worked, which
    // needs the plugin to load.
    const Finished drawn = run(path("bin/zumbrel-convert"), {"--width", "12", "--render", png,
                                                             ZUMBREL_TEST_DATA "/good/px6x4.png"});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err.constData();
    EXPECT_EQ(QImageReader(png).format(), "png");
    // The plugin must come from the library folder; a copy in bin would let the test pass without
    // that lookup.
    EXPECT_FALSE(QFileInfo::exists(path("bin/zumbrel-convert-gui.so"))); // not beside it
}

// However the installed tool is started, it finds its plugin in the library folder, both for
// Qt's picture readers (a GIF) and for drawing.
TEST_F(InstalledTree, TheInstalledToolFindsItsPluginHoweverItIsStarted) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // A symbolic link in an unrelated folder: the tool must locate its plugin from its real
    // installed place, not from the link's folder.
    const QString link = elsewhere.filePath("zumbrel-convert");
    ASSERT_TRUE(QFile::link(path("bin/zumbrel-convert"), link));
    // A shell started by name finds it through PATH, as a user's shell does.
    const QStringList byName{"-c", "exec zumbrel-convert \"$@\"", "sh"};
    const struct {
        const char* how;
        QString program;
        QStringList before; // arguments before the tool's own
        QString workingDir;
        QString pathVariable;
    } cases[] = {
        {"by its path", path("bin/zumbrel-convert"), {}, elsewhere.path(), QString()},
        {"by a link in another folder", link, {}, path("bin"), QString()},
        {"by name through PATH", "/bin/sh", byName, elsewhere.path(), path("bin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString png = elsewhere.filePath("drawn.png");
        // Removes the previous case's picture so each case's format check sees only its own
        // output.
        QFile::remove(png);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // PATH is replaced by the installed bin alone, so only the installed tool can be found by
        // name; /bin/sh is started by its full path.
        if (!c.pathVariable.isEmpty()) env.insert("PATH", c.pathVariable);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(c.workingDir);
        p.start(c.program, c.before + QStringList{"--width", "12", "--render", png,
                                                  ZUMBREL_TEST_DATA "/good/grad64x48.gif"});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_FALSE(p.readAllStandardOutput().isEmpty());
        EXPECT_EQ(QImageReader(png).format(), "png");
    }
}

// The drawing plugin exports nothing but Qt's plugin entry points: the static libraries' code
// stays private to it, so nothing of it can clash with the program's own copy.
TEST(BuiltTool, ItsPluginExportsOnlyQtsEntryPoints) {
    // Lists only the dynamic symbols the library defines; each line reads "address type name".
    const Finished exported =
        run("nm", {"-D", "--defined-only", ZUMBREL_BIN_DIR "/zumbrel-convert-gui.so"});
    ASSERT_EQ(exported.exitCode, 0);
    std::set<std::string> names;
    // Lines without exactly three space-separated fields, such as the trailing empty one, are
    // skipped.
    for (const QByteArray& line : exported.out.split('\n'))
        if (const QList<QByteArray> fields = line.split(' '); fields.size() == 3)
            names.insert(fields[2].toStdString());
    EXPECT_EQ(names, (std::set<std::string>{"qt_plugin_instance", "qt_plugin_query_metadata_v2"}));
}

TEST_F(InstalledTree, TheManualLandsWhereTheInstalledProgramLooksForIt) {
    const QString bin = path("bin");
    // The manual is installed only into the data folder, so manualPathFor must fall through to it.
    EXPECT_FALSE(QFileInfo::exists(QDir(bin).filePath("Manual.txt"))); // only the data folder
    const QString manual = platform::manualPathFor(bin, platform::dataDirFor(bin));
    EXPECT_EQ(manual, path("share/zumbrel/Manual.txt"));
    EXPECT_EQ(contents(manual), contents(QStringLiteral(ZUMBREL_SOURCE_DIR "/data/Manual.txt")));
}

TEST_F(InstalledTree, DesktopEntriesAndMetadataValidate) {
    for (const char* entry : {"share/applications/io.github.zumbrel.Zumbrel.desktop",
                              "share/applications/io.github.zumbrel.Zumbrel.Text.desktop"}) {
        // desktop-file-validate reports warnings on stdout even when it exits with 0, hence the
        // separate empty-output check.
        const Finished check = run("desktop-file-validate", {path(entry)});
        EXPECT_EQ(check.exitCode, 0) << entry << check.out.constData() << check.err.constData();
        EXPECT_TRUE(check.out.isEmpty()) << check.out.constData(); // no warnings either
    }
    // Not even a pedantic note: licence, releases, links and screenshots are all there.
    const Finished check =
        run("appstreamcli", {"validate", "--pedantic", "--no-net", "--no-color",
                             path("share/metainfo/io.github.zumbrel.zumbrel.metainfo.xml")});
    EXPECT_EQ(check.exitCode, 0) << check.out.constData() << check.err.constData();
    EXPECT_FALSE(check.out.contains("pedantic")) << check.out.constData();
    EXPECT_TRUE(check.out.contains("successful")) << check.out.constData();

    // The main entry opens pictures only; text files get the hidden entry, never shown in menus.
    const QString main = contents(path("share/applications/io.github.zumbrel.Zumbrel.desktop"));
    const QString text =
        contents(path("share/applications/io.github.zumbrel.Zumbrel.Text.desktop"));
    // The main entry's MIME types are all image/ ones; no text/ type may appear anywhere in it.
    EXPECT_TRUE(main.contains("MimeType=image/"));
    EXPECT_FALSE(main.contains("text/"));
    EXPECT_TRUE(text.contains("MimeType=text/plain;"));
    EXPECT_TRUE(text.contains("NoDisplay=true"));
}

TEST_F(InstalledTree, IconsAtEveryHicolorSize) {
    // QImageReader reads the size from the file header; a missing icon gives an invalid size,
    // which fails the comparison.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = path(QString("share/icons/hicolor/%1x%1/apps/zumbrel.png").arg(size));
        EXPECT_EQ(QImageReader(icon).size(), QSize(size, size)) << icon.toStdString();
    }
    const QString svg = contents(path("share/icons/hicolor/scalable/apps/zumbrel.svg"));
    EXPECT_TRUE(svg.contains("<svg"));
}

// Each page is rendered in a plain and a UTF-8 locale at a fixed width of 80 columns; with
// --warnings, any formatting complaint lands on stderr and fails the empty-stderr check.
TEST_F(InstalledTree, ManualPagesRenderAndListEveryOptionOfTheTool) {
    // Readable in any locale: the Japanese button names where the terminal has them, their
    // romanised names everywhere.
    for (const char* locale : {"C", "C.UTF-8"}) {
        for (const char* page : {"share/man/man1/zumbrel.1", "share/man/man1/zumbrel-convert.1"}) {
            SCOPED_TRACE(std::string(locale) + " " + page);
            QProcess man;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("LC_ALL", locale);
            env.insert("MANWIDTH", "80");
            man.setProcessEnvironment(env);
            man.start("man", {"--warnings", "-l", path(page)});
            ASSERT_TRUE(man.waitForFinished(60000));
            EXPECT_EQ(man.exitCode(), 0);
            EXPECT_EQ(man.readAllStandardError(), QByteArray());
            const QString text = QString::fromUtf8(man.readAllStandardOutput());
            EXPECT_TRUE(text.contains("NAME"));
            // An '@' or "()" left in the rendered text would mean a placeholder or a reference was
            // not filled in at install.
            EXPECT_FALSE(text.contains('@')); // every placeholder filled
            EXPECT_FALSE(text.contains("()"));
        }
    }
    for (const char* page : {"share/man/man1/zumbrel.1", "share/man/man1/zumbrel-convert.1"}) {
        // -ww turns on all groff warnings and -z discards the output, so stderr carries only
        // diagnostics.
        const Finished groff = run("groff", {"-ww", "-z", "-man", path(page)});
        EXPECT_EQ(groff.exitCode, 0) << page;
        EXPECT_EQ(groff.err, QByteArray()) << page;
    }
    // Only a UTF-8 locale can show the Japanese names, so both them and their romanised forms are
    // expected here.
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    man.setProcessEnvironment(env);
    man.start("man", {"-l", path("share/man/man1/zumbrel.1")});
    ASSERT_TRUE(man.waitForFinished(60000));
    const QString shown = QString::fromUtf8(man.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QString::fromUtf8("読む")) && shown.contains("yomu"));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("変換")) && shown.contains("henkan"));
    const QString page = contents(path("share/man/man1/zumbrel-convert.1"));
    const auto options = helpOptions();
    // More than ten options shows that the help text was read and parsed at all, so the loop below
    // is not vacuous.
    EXPECT_GT(options.size(), 10u);
    for (const std::string& option : options) {
        // Manual pages write hyphens as "\-", so "--width" is looked for as "\-\-width".
        const QString escaped = QString::fromStdString(option).replace('-', "\\-");
        EXPECT_TRUE(page.contains(escaped)) << "not in the manual page: " << option;
    }
}

// Sources the system completion library and then the installed script, fills the COMP_ variables
// for "zumbrel-convert --" and calls the completion function directly, then prints each offered
// word on its own line.
TEST_F(InstalledTree, BashCompletionOffersEveryOptionOfTheTool) {
    // Completes "zumbrel-convert --" with the installed script, as an interactive shell would.
    const QString script = QStringLiteral(
        "source /usr/share/bash-completion/bash_completion\n"
        "source \"$1\"\n"
        "COMP_WORDS=(zumbrel-convert --); COMP_CWORD=1; COMP_LINE='zumbrel-convert --';"
        " COMP_POINT=${#COMP_LINE}\n"
        "_zumbrel_convert zumbrel-convert -- zumbrel-convert\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    const Finished completion = run(
        "bash", {"-c", script, "bash", path("share/bash-completion/completions/zumbrel-convert")});
    ASSERT_EQ(completion.exitCode, 0) << completion.err.constData();
    std::set<std::string> offered;
    // The trailing newline leaves an empty last word, which is skipped.
    for (const QByteArray& word : completion.out.split('\n'))
        if (!word.isEmpty()) offered.insert(word.toStdString());
    // Set equality checks both ways: every help option is offered, and nothing else is.
    EXPECT_EQ(offered, helpOptions());
}

} // namespace
