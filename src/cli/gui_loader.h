// Loading the Qt Gui plugin of zumbrel-convert when a run needs it.
#pragma once

#include "cli/gui_services.h"

namespace zumbrel::cli {

// The plugin's services, loaded on the first call from any thread; nullptr (with the reason in
// *error) when it cannot be loaded. Enough for Qt's picture readers.
GuiServices* guiServices(QString* error);

// The same with drawing started: call it first on the main thread when drawing will be needed.
GuiServices* drawingServices(int* argc, char** argv, QString* error);

} // namespace zumbrel::cli
