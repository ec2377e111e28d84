/*
 * Supplies the version dialog and its text. programVersion fills a VersionInfo from build-time
 * macros, and versionLine turns it into the name-and-version line. The fomVersion constructor lays
 * out a fixed-size box with a framed image, three centred labels and an OK button. Every position
 * is given in twips and converted to pixels through platform::twipsToPixels.
 */
#include "dialogs/fom_version.h"

#include "platform/twips.h"

#include <QLabel>
#include <QPushButton>

namespace zumbrel::dialogs {

VersionInfo programVersion() {
    return {QStringLiteral("Zumbrel"), ZUMBREL_VERSION_MAJOR, ZUMBREL_VERSION_MINOR,
            ZUMBREL_VERSION_PATCH, QStringLiteral(ZUMBREL_COPYRIGHT)};
}

QString versionLine(const VersionInfo& info) {
    // For major 1, minor 3 and revision 0 this builds "Zumbrel Version 1.3".
    QString s = info.productName + QStringLiteral(" Version ") + QString::number(info.major) +
                u'.' + QString::number(info.minor);
    // A revision of 2 makes "1.3.2"; a revision of 0 or below is left out.
    if (info.revision > 0) s += u'.' + QString::number(info.revision);
    return s;
}

fomVersion::fomVersion(QWidget* parent, const VersionInfo& info) : QDialog(parent) {
    setObjectName(QStringLiteral("fomVersion"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Only the size of this rectangle is used, so its origin of 0,0 does not matter.
    setFixedSize(platform::twipsToPixels(0, 0, 4035, 1710).size());

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFrameStyle(QFrame::Box | QFrame::Plain);
    image->setGeometry(platform::twipsToPixels(120, 120, 540, 540));
    image->setAlignment(Qt::AlignCenter);
    // scaled with no aspect mode stretches the image to exactly 32 by 32 pixels, whatever its
    // proportions.
    image->setPixmap(QPixmap(QStringLiteral(":/zumbrel.png")).scaled(32, 32));

    // All three labels share the left edge 840 and width 3015 twips; the tops 120, 360 and 600
    // stack them 240 twips apart.
    const auto label = [this](const char* name, int top, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(platform::twipsToPixels(840, top, 3015, 255));
        return l;
    };
    Label1 = label("Label1", 120, versionLine(info));
    Label2 = label("Label2", 360, QStringLiteral("Copyright (C)"));
    Label3 = label("Label3", 600, info.copyright);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setGeometry(platform::twipsToPixels(1440, 1200, 1215, 375));
    ok->setDefault(true); // Enter; Esc rejects the dialog on its own
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace zumbrel::dialogs
