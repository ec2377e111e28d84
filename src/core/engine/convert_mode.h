// How a cell's character is chosen: by tone alone, by shape, or by tone with shapes at edges.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zumbrel::engine {

enum class ConvertMode {
    Tone,  // 明暗: the palette unit whose place matches the cell's tone
    Trace, // トレース: the character whose drawn shape matches the cell best
    Mix,   // 混合: the tone text, with a shape character where a cell holds a clear edge
};

inline QString modeName(ConvertMode m) {
    switch (m) {
    case ConvertMode::Trace:
        return QStringLiteral("trace");
    case ConvertMode::Mix:
        return QStringLiteral("mix");
    case ConvertMode::Tone:
        break;
    }
    return QStringLiteral("tone");
}

// "tone", "trace" or "mix", in any case; nullopt for anything else.
inline std::optional<ConvertMode> modeFromName(QStringView name) {
    for (ConvertMode m : {ConvertMode::Tone, ConvertMode::Trace, ConvertMode::Mix})
        if (name.trimmed().compare(modeName(m), Qt::CaseInsensitive) == 0) return m;
    return std::nullopt;
}

} // namespace zumbrel::engine
