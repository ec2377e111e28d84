// The tone range slider's geometry and moving rules, in twips, without any widget.
#pragma once

#include <QString>

namespace zumbrel::command {

struct ToneRange {
    int lo = 0;
    int hi = 255;
};

// Design size of the track: inner width and height, and the width of each button.
inline constexpr double kTrackInnerWidth = 2055;
inline constexpr double kTrackInnerHeight = 180;
inline constexpr double kSliderButtonWidth = 180;

class SliderModel {
public:
    static constexpr int LowBtn = 0;
    static constexpr int HighBtn = 1;

    explicit SliderModel(double innerWidth = kTrackInnerWidth,
                         double innerHeight = kTrackInnerHeight,
                         double buttonWidth = kSliderButtonWidth);

    // Both buttons to the ends of the track: the full range.
    void resetRange();
    // Moves button index to its left + x - MovePosX within the bounds, pushing the other.
    void moveButton(int index, double x);
    // Moves a button to left position p as the programmatic callers do.
    void moveTo(int index, double p);
    // The tone levels that a conversion takes from the buttons as they stand.
    ToneRange levels() const;
    // Moves button index by steps of the value its box shows (0..100), to the first position
    // that shows the new value, with the bounds and pushing of a drag (the keyboard's fine
    // control): every press changes what the user sees.
    void stepShown(int index, int steps);

    double left(int index) const { return index == LowBtn ? m_lowLeft : m_highLeft; }
    double buttonWidth(int index) const { return index == LowBtn ? m_lowWidth : m_highWidth; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    double MovePosX = 0;
    bool SliderFlg = false;

    // The values the two boxes show, 0..100 (showRange).
    QString lowText() const;
    QString highText() const;

    // Groove geometry (twips) after showRange: upper groove from upperStart to the track's end,
    // lower groove from 0 to lowerEnd; y positions after resetRange.
    double upperGrooveStart() const { return m_lowLeft + m_lowWidth; }
    double lowerGrooveEnd() const { return m_highLeft; }
    int upperGrooveY() const;
    int lowerGrooveY() const;

private:
    // Twips per step of the shown values, single precision as the boxes compute it.
    float shownUnit() const;

    double m_width;
    double m_height;
    double m_lowWidth;
    double m_highWidth;
    double m_lowLeft = 0;
    double m_highLeft = 0;
};

// Tone levels from saved button positions (twips) on a track: lo = floor(low / s),
// hi = floor((high - wL) / s) with s = (SW - wL - wH) / 256, then fixed up so 0 <= lo < hi <= 255.
ToneRange toneRangeFromPositions(double low, double high, double trackWidth = kTrackInnerWidth,
                                 double lowWidth = kSliderButtonWidth,
                                 double highWidth = kSliderButtonWidth);

// The run's fix-up of a tone range: lo < 0 becomes 0; hi <= lo becomes lo + 1 (at the top 254:255).
ToneRange fixToneRange(int lo, int hi);

} // namespace zumbrel::command
