// The windows under real window managers: each case starts its own X server (Xvfb) and window
// manager on a free display and runs one scenario of desktop_probe there.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kProbeLimitMs = 60000; // a hung window must fail the case, not the whole run

class Desktop {
public:
    ~Desktop() {
        // The manager first, then its session bus (the services it started end with the bus),
        // then the server.
        for (QProcess* p : {&m_wm, &m_bus, &m_server}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    // An X server on the first free display from :90 up; false when none could start.
    bool startServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        for (int n = 90; n < 130; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_server.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                  QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                  QStringLiteral("-noreset")});
            if (!m_server.waitForStarted(5000)) return false;
            // Ready once it answers, not merely when its socket is there; and it must be this
            // server that holds the display, not another one started at the same moment.
            m_display = QStringLiteral(":%1").arg(n);
            const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(n);
            const auto ours = [&] {
                QFile f(lock);
                return f.open(QIODevice::ReadOnly) &&
                       f.readAll().trimmed().toLongLong() == m_server.processId();
            };
            if (QTest::qWaitFor(
                    [&] {
                        return m_server.state() == QProcess::NotRunning || (ours() && answers());
                    },
                    10000) &&
                m_server.state() == QProcess::Running && ours())
                return true;
            m_server.kill();
            m_server.waitForFinished(3000);
        }
        return false;
    }

    bool answers() const {
        QProcess xprop;
        xprop.setProcessEnvironment(environment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-len"),
                                              QStringLiteral("0"), QStringLiteral("CUT_BUFFER0")});
        return xprop.waitForFinished(3000) && xprop.exitStatus() == QProcess::NormalExit &&
               xprop.exitCode() == 0;
    }

    // A session bus of the test's own, for a manager that reads its settings over one.
    bool startSessionBus() {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000)) return false;
        (void)QTest::qWaitFor([&] { return m_bus.canReadLine(); }, 5000);
        m_busAddress = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
        return !m_busAddress.isEmpty();
    }

    // The window manager, once it has announced itself on the root window.
    bool startWindowManager(const QStringList& command) {
        QProcessEnvironment env = environment();
        if (!m_busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")); // no accessibility bus
        m_wm.setProcessEnvironment(env);
        m_wm.setProcessChannelMode(QProcess::MergedChannels);
        m_wm.start(command.first(), command.mid(1));
        if (!m_wm.waitForStarted(5000)) return false;
        return QTest::qWaitFor(
            [&] {
                QProcess xprop;
                xprop.setProcessEnvironment(environment());
                xprop.start(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                xprop.waitForFinished(3000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            10000);
    }

    QString windowManagerLog() { return QString::fromLocal8Bit(m_wm.readAll()); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        // libxkbcommon-x11 hands strndup a buffer without a terminator, which the strict string
        // check of a sanitized run reports from inside the library; everything else stays on.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.isEmpty())
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       QString(asan).replace(QStringLiteral("strict_string_checks=1"),
                                             QStringLiteral("strict_string_checks=0")));
        return env;
    }

private:
    QProcess m_server;
    QProcess m_bus;
    QString m_busAddress;
    QProcess m_wm;
    QString m_display;
};

struct Case {
    const char* windowManager;
    const char* scenario;
};

// xfwm4 reads its settings over a session bus.
bool needsSessionBus(const char* windowManager) {
    return QString::fromLatin1(windowManager) == QStringLiteral("xfwm4");
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.windowManager << " " << c.scenario;
}

class UnderWindowManager : public ::testing::TestWithParam<Case> {};

TEST_P(UnderWindowManager, ScenarioHolds) {
    const Case c = GetParam();
    Desktop desktop;
    if (!desktop.startServer()) GTEST_SKIP() << "no X server could start";
    if (needsSessionBus(c.windowManager)) {
        ASSERT_TRUE(desktop.startSessionBus());
    }
    ASSERT_TRUE(desktop.startWindowManager({QString::fromLatin1(c.windowManager)}))
        << c.windowManager << " did not start\n"
        << qPrintable(desktop.windowManagerLog());
    QProcess probe;
    probe.setProcessEnvironment(desktop.environment());
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ZUMBREL_BIN_DIR "/desktop_probe"),
                {QString::fromLatin1(c.scenario)});
    ASSERT_TRUE(probe.waitForStarted(5000));
    const bool finished = probe.waitForFinished(kProbeLimitMs);
    if (!finished) {
        probe.kill();
        probe.waitForFinished(3000);
    }
    const QString log = QString::fromLocal8Bit(probe.readAll());
    ASSERT_TRUE(finished) << "the program hung\n" << qPrintable(log);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << qPrintable(log);
    EXPECT_EQ(probe.exitCode(), 0) << qPrintable(log);
}

// Openbox, and the managers of the Xfce and the GNOME Flashback desktops.
constexpr Case kCases[] = {
    {"openbox", "dialog-focus"},  {"openbox", "startup-question"},  {"openbox", "first-centre"},
    {"xfwm4", "dialog-focus"},    {"xfwm4", "startup-question"},    {"xfwm4", "first-centre"},
    {"metacity", "dialog-focus"}, {"metacity", "startup-question"}, {"metacity", "first-centre"},
};

INSTANTIATE_TEST_SUITE_P(Desktop, UnderWindowManager, ::testing::ValuesIn(kCases),
                         [](const auto& param) {
                             return std::string(param.param.windowManager) + "_" +
                                    [](std::string s) {
                                        for (char& ch : s)
                                            if (ch == '-') ch = '_';
                                        return s;
                                    }(param.param.scenario);
                         });

} // namespace
