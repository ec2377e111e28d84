// Runs the real windows under an X server with a window manager and checks focus, stacking and
// placement as the window manager leaves them. One scenario per run; exit code 0 when it held.
//   desktop_probe dialog-focus | startup-question | first-centre
#include "dialogs/cls_com_dlg.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/launcher_port.h"
#include "platform/fonts.h"
#include "platform/messenger.h"
#include "platform/qt_translations.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "settings/settings.h"
#include "textview/fom_text_view.h"
#include "textview/text_view_launcher.h"
#include "textview/text_view_widgets.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

using namespace zumbrel;

namespace {

int g_failures = 0;

void check(bool ok, const QString& what) {
    std::fprintf(stderr, "%s: %s\n", ok ? "ok" : "FAILED", qPrintable(what));
    if (!ok) ++g_failures;
}

QString windowName(const QWindow* w) {
    return w ? w->title() : QStringLiteral("(none)");
}

// Answers the next modal once the window manager has given it the focus, as a user would.
void answerNextModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        ++*waited;
        if (!modal || !modal->isVisible()) return;
        // Should the manager never focus it, answer anyway after a while: the caller's focus
        // check then tells what happened.
        if (!modal->isActiveWindow() && *waited < 200) return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

void reject(QWidget* modal) {
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
}

// The focus settles where the window manager puts it: wait for the expected window, then make
// sure it stays there.
bool focusSettlesOn(const QWindow* expected) {
    (void)QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == expected; }, 10000);
    QTest::qWait(300);
    return QGuiApplication::focusWindow() == expected;
}

// The client windows bottom to top, as the window manager stacks them.
QList<WId> stacking() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                          QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished(5000);
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    const qsizetype hash = out.indexOf(u'#');
    for (const QString& part : out.mid(hash + 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const WId id = part.trimmed().toULongLong(&ok, 16);
        if (ok) ids.append(id);
    }
    return ids;
}

// The program's windows as the application puts them together.
struct Program {
    QTemporaryDir dir;
    settings::AppState state;
    platform::BoxMessenger messenger;
    platform::QtFileDialogBackend backend{messenger};
    dialogs::clsComDlg comDlg{backend};
    platform::Services services = platform::desktopServices(messenger, backend);
    std::unique_ptr<mainwindow::fomMain> main;
    std::unique_ptr<textview::TextViewLauncher> launcher;
    std::unique_ptr<mainwindow::LauncherPort> port;

    explicit Program(const QString& commandLine = {}) {
        state.IniPath = dir.filePath(QStringLiteral("Zumbrel.ini"));
        start(commandLine);
    }
    void start(const QString& commandLine) {
        launcher = std::make_unique<textview::TextViewLauncher>(
            state, services, comDlg, [this] { return main->workPicture(); });
        port = std::make_unique<mainwindow::LauncherPort>(*launcher);
        main = std::make_unique<mainwindow::fomMain>(state, services, comDlg, *port,
                                                     mainwindow::MainOptions{commandLine, {}});
        messenger.setParent(main.get());
    }
    textview::fomTextView* view() const { return launcher->window(); }
};

int dialogFocus() {
    Program p;
    p.main->show();
    (void)QTest::qWaitForWindowActive(p.main.get(), 10000);
    p.launcher->showText(QStringLiteral("abc\r\ndef"));
    check(focusSettlesOn(p.view()->windowHandle()), QStringLiteral("the view has the focus"));

    textview::fomTextView* v = p.view();
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"font dialog", [v] { v->mnuEditFont->trigger(); }},
        {"colour dialog", [v] { v->mnuEditColor->trigger(); }},
        {"open dialog", [v] { v->mnuFileOpen->trigger(); }},
        {"save dialog", [v] { v->mnuFileSaveas->trigger(); }},
        {"message box", [v] { v->mnuEditPicCopy->trigger(); }},
    };
    for (const auto& [name, run] : steps) {
        if (QString::fromLatin1(name) == QStringLiteral("message box")) v->showText(QString());
        answerNextModal(reject);
        run();
        const bool ok = focusSettlesOn(v->windowHandle());
        check(ok, QStringLiteral("after the %1 the view has the focus (focus on %2)")
                      .arg(QString::fromLatin1(name), windowName(QGuiApplication::focusWindow())));
        check(QApplication::focusWidget() == v->picView,
              QStringLiteral("after the %1 the viewport takes the keys").arg(name));
    }
    p.main->close();
    return g_failures;
}

// A text file named on the command line that holds binary data: the question is answered, and
// the loaded text must be in sight, over the main window, with the focus.
int startupQuestion() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("binary.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("text\0art", 8));
    f.close();
    Program p(path);
    bool asked = false;
    answerNextModal([&asked](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        asked = box != nullptr;
        if (box) box->button(QMessageBox::Yes)->click();
    });
    p.main->show();
    (void)QTest::qWaitFor([&] { return asked && p.view() && !QApplication::activeModalWidget(); },
                          15000);
    check(asked, QStringLiteral("the binary question was asked"));
    if (!p.view()) return g_failures + 1;
    check(focusSettlesOn(p.view()->windowHandle()),
          QStringLiteral("the view has the focus (focus on %1)")
              .arg(windowName(QGuiApplication::focusWindow())));
    const QList<WId> order = stacking();
    const qsizetype mainAt = order.indexOf(p.main->winId());
    const qsizetype viewAt = order.indexOf(p.view()->winId());
    check(mainAt >= 0 && viewAt > mainAt,
          QStringLiteral("the view is stacked over the main window (%1 over %2)")
              .arg(viewAt)
              .arg(mainAt));
    check(p.view()->viewText() == QString::fromLatin1("text\0art", 8),
          QStringLiteral("the text was read"));
    p.main->close();
    return g_failures;
}

// First start without settings: the whole window, frame included, is centred, and that is what
// the first close stores.
int firstCentre() {
    Program p;
    p.main->show();
    (void)QTest::qWaitForWindowActive(p.main.get(), 10000);
    (void)QTest::qWaitFor([&] { return p.main->frameGeometry() != p.main->geometry(); }, 10000);
    QTest::qWait(500);
    const QRect screen = p.main->screen()->geometry();
    const QRect outer = p.main->frameGeometry();
    const QPoint off = outer.center() - screen.center();
    check(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
          QStringLiteral("the framed window is centred (off by %1, %2)").arg(off.x()).arg(off.y()));
    p.main->close();
    settings::Settings s;
    settings::readSettingsFile(p.state.IniPath, s);
    const double top = platform::pixelsToTwipsY(screen.height() - outer.height()) / 2;
    check(qAbs(s.MainWindow.Top - top) <= 15,
          QStringLiteral("the stored top %1 is the centred one %2").arg(s.MainWindow.Top).arg(top));
    return g_failures;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    platform::installQtTranslations(app);
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (scenario == QStringLiteral("dialog-focus")) return dialogFocus();
    if (scenario == QStringLiteral("startup-question")) return startupQuestion();
    if (scenario == QStringLiteral("first-centre")) return firstCentre();
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}
