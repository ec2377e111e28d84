// Cutting blank margins off text art: common left blanks, trailing blanks, outer blank lines.
#pragma once

#include <QString>

namespace zumbrel::text {

QString MarginRemove(const QString& text);

} // namespace zumbrel::text
