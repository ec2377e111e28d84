// Qt's own texts (standard buttons, file dialogs, context menus) in Japanese, as the rest of the
// UI.
#pragma once

class QCoreApplication;
class QTranslator;

namespace zumbrel::platform {

// Loads Qt's Japanese catalogue into app; null when it is not installed (Qt's English remains).
QTranslator* installQtTranslations(QCoreApplication& app);

} // namespace zumbrel::platform
