// The version dialog fomVersion: product name, version and copyright of this build.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace zumbrel::dialogs {

struct VersionInfo {
    QString productName;
    int major = 0, minor = 0, revision = 0;
    QString copyright;
};

// This build's version information.
VersionInfo programVersion();

// "Zumbrel Version 1.3", the revision appended only when it is above 0.
QString versionLine(const VersionInfo& info);

class fomVersion : public QDialog {
    Q_OBJECT
public:
    explicit fomVersion(QWidget* parent = nullptr, const VersionInfo& info = programVersion());
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
};

} // namespace zumbrel::dialogs
