// Where the program keeps its settings file and finds its manual.
#pragma once

#include <QString>

namespace zumbrel::platform {

// Zumbrel.ini beside the program when that folder already holds one or is writable (a
// portable install); otherwise in the user's configuration folder, which is created.
QString iniPathFor(const QString& programDir, const QString& configDir);
QString iniPath(); // for this program

// The data folder of an install, found from the program's own folder (bin/../share/zumbrel),
// so an install works under any prefix it is copied or installed to.
QString dataDirFor(const QString& programDir);

// Manual.txt beside the program, else in the installed data folder; "" when neither has it.
QString manualPathFor(const QString& programDir, const QString& dataDir);
QString manualPath(); // for this program: dataDirFor(its folder)

} // namespace zumbrel::platform
