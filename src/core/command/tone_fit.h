// The automatic tone range as slider positions, and the tone range the slider's buttons give.
#pragma once

#include "command/slider_model.h"
#include "engine/tone_scan.h"

#include <QtGlobal>

namespace zumbrel::command {

struct TonePositions {
    qint16 Low;
    qint16 High;
};

// Button positions (twips) for a scan on a track of inner width SW with buttons wL and wH wide.
TonePositions autoTonePositions(engine::ToneScan scan, double SW, double wL, double wH);
// Without a picture the range opens to the whole track (the slider clamps it).
TonePositions autoToneWithoutPicture(double SW);

// The tone range the run takes from the two buttons' rounded positions.
ToneRange sliderToneRange(const SliderModel& slider);

// Moves the low button, then the high button, to the positions, as the programmatic callers do.
void moveButtons(SliderModel& slider, TonePositions pos);

} // namespace zumbrel::command
