// zumbrel: the desktop program.
#include "mainwindow/app_start.h"
#include "messages/messages.h"
#include "platform/fonts.h"
#include "platform/program_paths.h"
#include "platform/qt_translations.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QIcon>
#include <QList>

#include <memory>
#include <utility>

#include <unistd.h>

namespace {

// While the application starts: Qt ends the program with a fatal message when no platform can
// start (no display at all, a DISPLAY that does not answer, no Wayland compositor). That is said
// in the program's own words with exit status 1; the platform's notes on the way are held and
// passed on only when the start succeeds.
struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};
QList<HeldMessage>* g_held = nullptr;

void displayNeeded(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray message =
            zumbrel::msg::displayNeeded(qEnvironmentVariable("QT_QPA_PLATFORM"),
                                        qEnvironmentVariable("DISPLAY"),
                                        qEnvironmentVariable("WAYLAND_DISPLAY"))
                .toUtf8() +
            '\n';
        [[maybe_unused]] const ssize_t n =
            ::write(STDERR_FILENO, message.constData(), size_t(message.size()));
        ::_exit(1);
    }
    g_held->append({type, QString::fromUtf8(context.category), text});
}

std::unique_ptr<QApplication> startApplication(int& argc, char** argv) {
    QList<HeldMessage> held;
    g_held = &held;
    const QtMessageHandler previous = qInstallMessageHandler(displayNeeded);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    g_held = nullptr;
    for (const HeldMessage& m : std::as_const(held)) {
        const QByteArray category = m.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(m.type, context, m.text);
    }
    return app;
}

} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> app = startApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zumbrel"));
    QApplication::setApplicationVersion(QStringLiteral(ZUMBREL_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zumbrel.png")));
    zumbrel::platform::installFontSubstitutions();
    zumbrel::platform::installQtTranslations(*app);

    zumbrel::mainwindow::StartOptions options;
    options.arguments = QApplication::arguments().mid(1);
    options.instanceFolder = zumbrel::platform::instanceFolder();
    options.iniPath = zumbrel::platform::iniPath();
    options.manualPaths = zumbrel::platform::manualPlaces();
    return zumbrel::mainwindow::runZumbrel(options);
}
