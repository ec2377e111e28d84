// The automatic tone range: the darkest and lightest level of an area, as slider positions.
#pragma once

#include "engine/pixel_block.h"
#include "engine/pixel_level.h"

#include <QtGlobal>

namespace zumbrel::mainwindow {
class SliderModel;
struct ToneRange;
} // namespace zumbrel::mainwindow

namespace zumbrel::engine {

struct ToneScan {
    int m0; // darkest level
    int m1; // lightest level
};

// Widens m0 and m1 to the levels of one row of W pixels of pixelBytes bytes.
void scanRowLevels(const unsigned char* row, int W, int pixelBytes, ChannelFlags channels, int& m0,
                   int& m1);

// Scans rows from the top; stops after the first row by which both 0 and 255 have been seen.
ToneScan scanToneLevels(const PixelBlock& block, ChannelFlags channels);

struct TonePositions {
    qint16 Low;
    qint16 High;
};

// Button positions (twips) for a scan on a track of inner width SW with buttons wL and wH wide.
TonePositions ToneAutoPositions(ToneScan scan, double SW, double wL, double wH);
// Without a picture the range opens to the whole track (the slider clamps it).
TonePositions ToneAutoNoPicture(double SW);

// The tone range the run takes from the two buttons' rounded positions.
mainwindow::ToneRange sliderToneRange(const mainwindow::SliderModel& slider);

// Moves the low button, then the high button, to the positions, as the programmatic callers do.
void moveButtons(mainwindow::SliderModel& slider, TonePositions pos);

} // namespace zumbrel::engine
