// Glyph shapes: each candidate character as drawn in the view's font, measured once for the shape
// modes (trace's strokes, mixed mode's tone and structure), and the candidates of a run. The
// platform draws; the core only measures.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace zumbrel::engine {

// A text drawn black on white as the text view draws it, at its measured size: ink from 0 (white)
// to 1 (black) a pixel, rows top first.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<float> ink;
};

// The port the platform fills: text drawn in the named font and point size; nullopt when no
// installed font has the character (it would show as a box or not at all).
using GlyphPort = std::function<std::optional<GlyphBitmap>(const QString& fontName, int fontSize,
                                                           const QString& text)>;

// Glyphs are measured at this point size whatever size the view shows them at: a glyph's shape
// does not change with its size, and the cost of measuring stays the same.
inline constexpr int kMeasurePoints = 18;

// Sub-blocks of a cell: 3 by 6 in a half-width cell, 6 by 6 in a full-width one (a half-width
// character is the left or right half of that).
inline constexpr int kBlocksY = 6;
inline constexpr int kHalfBlocksX = 3;
inline constexpr int kFullBlocksX = 6;

// Box average of a bitmap to nx by ny values, boxes weighted by how much of each pixel they hold.
std::vector<float> reduceInk(const GlyphBitmap& g, int nx, int ny);

// Full-width characters that draw lines and shapes (strokes, brackets, box parts, simple kanji):
// mixed mode's full-width candidates, each kept only if it encodes in two code-page bytes.
QStringList fullWidthLineSet();

struct StrokeSet;
struct MixSet;

// The candidates of one run: the palette (its units' measured ink, for fills), trace's strokes
// and mixed mode's characters.
class ShapeChoice {
public:
    // palette: the run's palette units in order (one byte a unit, or two in full-width mode);
    // paletteInk: each unit's mean ink, nullopt where the font has no shape for it.
    ShapeChoice(bool zen, QByteArray palette, std::vector<std::optional<float>> paletteInk,
                std::shared_ptr<const StrokeSet> strokes, std::shared_ptr<const MixSet> mix);

    const StrokeSet& strokes() const { return *m_strokes; }
    const MixSet& mix() const { return *m_mix; }
    // The palette unit that fills tone place toneUnit, the palette ordered by measured darkness
    // (units the font lacks left out), and a unit's measured ink as a share of the darkest
    // candidate's (1 where the font cannot draw it).
    int fillUnit(int toneUnit) const;
    float unitDarkness(int unit) const;

private:
    bool m_zen;
    QByteArray m_palette;
    std::vector<std::optional<float>> m_paletteInk;
    std::vector<int> m_byDarkness; // empty when the font has none of the units
    float m_fullInk = 1;
    std::shared_ptr<const StrokeSet> m_strokes;
    std::shared_ptr<const MixSet> m_mix;
};

// Glyph shapes drawn through the port once per font and character, and the candidates of a run
// built once per font, width kind and palette. Safe to share between threads.
class GlyphShapes {
public:
    explicit GlyphShapes(GlyphPort port);

    std::shared_ptr<const ShapeChoice> choiceFor(const QString& fontName, bool zen,
                                                 const QByteArray& palette);

private:
    struct Drawn;
    // A character's measures, cached; nullptr when the font lacks it.
    const Drawn* drawn(const QString& fontName, const QString& text, bool full);
    std::optional<float> unitInk(const QString& fontName, const QByteArray& unit);

    GlyphPort m_port;
    std::mutex m_mutex;
    std::map<std::tuple<QString, QString>, std::shared_ptr<const Drawn>> m_drawn;
    struct Built {
        QString fontName;
        bool zen;
        QByteArray palette;
        std::shared_ptr<const ShapeChoice> choice;
    };
    std::vector<Built> m_built;
};

} // namespace zumbrel::engine
