// Loading the Qt Gui plugin of zumbrel-convert when a run needs it.
#pragma once

#include "cli/gui_services.h"

namespace zumbrel::cli {

// Finds the folders the plugin is looked for in (argc and argv as main() got them), without
// loading it. The first call must come from the main thread before any application object
// exists: a batch calls it before its workers start; later calls do nothing.
void findPluginFolder(int* argc, char** argv);

// The plugin's services, loaded on the first call from any thread once the folders are found
// (the first call on the main thread finds them); nullptr (with the reason in *error) when it
// cannot be loaded. Enough for Qt's picture readers.
GuiServices* guiServices(int* argc, char** argv, QString* error);

// The same with drawing started: call it first on the main thread when drawing will be needed.
GuiServices* drawingServices(int* argc, char** argv, QString* error);

} // namespace zumbrel::cli
