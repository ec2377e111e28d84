// Loading the Qt Gui part of zumbrel-convert when a run needs it.
#pragma once

#include "cli/gui_services.h"

namespace zumbrel::cli {

// The services, loaded and started on the first call; nullptr (with the reason in *error) when
// the library cannot be loaded.
GuiServices* guiServices(int* argc, char** argv, QString* error);

} // namespace zumbrel::cli
