// Every message text the program shows or prints, in one place, so a text is changed once and the
// windows and zumbrel-convert say the same. One literal style: u"..."_s.
#pragma once

#include "engine/outcome.h"

#include <QString>

namespace zumbrel::command::msg {

using namespace Qt::StringLiterals;

} // namespace zumbrel::command::msg
