// The conversion run: character cells over a pixel block, averaged, mapped through the tone range
// onto palette units.
#pragma once

#include "engine/pixel_block.h"
#include "engine/pixel_level.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace zumbrel::settings {
struct Settings;
}

namespace zumbrel::engine {

// The run's inputs, fixed at its start.
struct RunParams {
    int textWidth = 70;
    bool zenFlg = false;
    QString textTable;
    QString zenTable;
    bool rvFlg = false;
    ChannelFlags channels;
    int lo = 0;
    int hi = 255;
};

// Run parameters from the settings record and a tone range.
RunParams runParams(const settings::Settings& s, int lo, int hi);

struct RunHooks {
    std::function<void(int percent)> progress; // called only when the whole percentage changes
    std::function<bool()> shouldStop;          // called once per cell; true ends the run
};

// The converted text as code-page bytes, lines joined by CR LF, no final CR LF; nullopt when
// stopped (nothing is produced).
std::optional<QByteArray> TextConvert(const PixelBlock& block, const RunParams& p,
                                      const RunHooks& hooks = {});

} // namespace zumbrel::engine
