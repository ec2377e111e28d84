// The tone scan: the darkest and lightest level of an area.
#pragma once

#include "engine/pixel_block.h"
#include "engine/pixel_level.h"

namespace zumbrel::engine {

struct ToneScan {
    int m0; // darkest level
    int m1; // lightest level
};

// Widens m0 and m1 to the levels of one row of W pixels of a view.
void scanRowLevels(const unsigned char* row, int W, ChannelFlags channels, int& m0, int& m1);

// Scans rows from the top; stops after the first row by which both 0 and 255 have been seen.
ToneScan scanToneLevels(const PixelView& view, ChannelFlags channels);

} // namespace zumbrel::engine
