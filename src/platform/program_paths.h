// Where the program keeps its settings file and finds its manual.
#pragma once

#include <QString>
#include <QStringList>

namespace zumbrel::platform {

// True for a folder under the system's prefix (/usr, /usr/local, /bin, /sbin), where the
// package or `cmake --install --prefix /usr/local` puts the programs; a build tree there is not.
bool isSystemFolder(const QString& programDir);

// Zumbrel.ini beside the program when that folder already holds one or is writable (a portable
// copy: the build tree, ~/.local/bin, an unpacked copy), unless it is a system folder, which is
// never written, root's view included; otherwise in the user's configuration folder, which is
// created.
QString iniPathFor(const QString& programDir, const QString& configDir);
QString iniPath(); // for this program

// The data folder of an install, found from the program's own folder (bin/../share/zumbrel),
// so an install works under any prefix it is copied or installed to.
QString dataDirFor(const QString& programDir);

// Manual.txt beside the program, else in the installed data folder; "" when neither has it.
QString manualPathFor(const QString& programDir, const QString& dataDir);
// Where the manual may be, in the order looked at: beside the program, in the data folder.
QStringList manualPlacesFor(const QString& programDir, const QString& dataDir);
QStringList manualPlaces(); // for this program

} // namespace zumbrel::platform
