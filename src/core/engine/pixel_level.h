// The pixel level: the average of the chosen colour channels of one pixel, 0 (black) to 255.
#pragma once

#include "engine/pixel_block.h"

namespace zumbrel::engine {

struct ChannelFlags {
    bool Red = true, Green = true, Blue = true;
};

inline int channelCount(ChannelFlags f) {
    return int(f.Red) + int(f.Green) + int(f.Blue);
}

// With no channel chosen, all three count (the automatic tone range's rule; the conversion's
// check refuses that case before any run).
inline ChannelFlags effectiveChannels(ChannelFlags f) {
    return channelCount(f) == 0 ? ChannelFlags{} : f;
}

// The level of one pixel's blue, green and red bytes.
inline int levelOf(const unsigned char* px, ChannelFlags flags) {
    flags = effectiveChannels(flags);
    const int sum = (flags.Blue ? px[0] : 0) + (flags.Green ? px[1] : 0) + (flags.Red ? px[2] : 0);
    return sum / channelCount(flags);
}

// L(x, y) = floor((r + g + b) / c) over the chosen channels; x from the left, y from the top.
inline int pixelLevel(const PixelBlock& block, int x, int y, ChannelFlags flags) {
    return levelOf(reinterpret_cast<const unsigned char*>(block.bytes.constData()) +
                       block.offset(x, y),
                   flags);
}
inline int pixelLevel(const PixelView& view, int x, int y, ChannelFlags flags) {
    return levelOf(view.pixel(x, y), flags);
}

} // namespace zumbrel::engine
