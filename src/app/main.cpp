// zumbrel: the desktop program.
#include "mainwindow/app_start.h"
#include "platform/fonts.h"
#include "platform/program_paths.h"
#include "platform/qt_translations.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zumbrel"));
    QApplication::setApplicationVersion(QStringLiteral(ZUMBREL_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zumbrel.png")));
    zumbrel::platform::installFontSubstitutions();
    zumbrel::platform::installQtTranslations(app);

    zumbrel::mainwindow::StartOptions options;
    options.arguments = QApplication::arguments().mid(1);
    options.instanceFolder = zumbrel::platform::instanceFolder();
    options.iniPath = zumbrel::platform::iniPath();
    options.manualPath = zumbrel::platform::manualPath();
    return zumbrel::mainwindow::runZumbrel(options);
}
