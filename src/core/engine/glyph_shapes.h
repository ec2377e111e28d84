// Glyph shapes: each candidate character as drawn in the view's font, reduced to a few ink means
// and a stroke measure, and the choice of a cell's character by shape in mixed mode. The platform
// draws; the core only measures.
#pragma once

#include "engine/convert_mode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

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

struct StrokeSet;

// Sub-blocks of a cell: 3 by 6 in a half-width cell, 6 by 6 in a full-width one (a half-width
// character is the left or right half of that).
inline constexpr int kBlocksY = 6;
inline constexpr int kHalfBlocksX = 3;
inline constexpr int kFullBlocksX = 6;

// Box average of a bitmap to nx by ny values, boxes weighted by how much of each pixel they hold.
std::vector<float> reduceInk(const GlyphBitmap& g, int nx, int ny);

// Built-in characters that draw lines: printable ASCII without '?' (it would read as a character
// the code page lost) and the half-width katakana; full-width strokes, brackets and box parts.
// Each is kept only if it encodes in the code page in one byte (half) or two (full).
QStringList halfWidthLineSet();
QStringList fullWidthLineSet();

// The shape search's paths: the best this processor runs (chosen once at run time), or one
// forced for tests and benchmarks. All give the same results.
enum class ShapeSearch { Best, Plain, Sse2, Avx2 };
// Forces a path for the whole process; false (and nothing changes) where it cannot run.
bool useShapeSearch(ShapeSearch path);

// The candidates of one run, and the choice of a cell's unit from its sub-block ink targets.
class ShapeChoice {
public:
    // Candidates scored side by side in a search.
    static constexpr int kLanes = 8;
    // One candidate: its code-page bytes and ink means (nx by ny, rows first).
    struct Shape {
        QByteArray bytes;
        std::vector<float> ink;
    };
    // whole: full-width characters (full-width mode) or half-width ones; halves: half-width
    // characters that pair up in a full-width cell; palette: the run's palette units in order,
    // nullopt where the font has no shape for one.
    ShapeChoice(bool zen, std::vector<Shape> whole, std::vector<Shape> halves, QByteArray palette,
                std::vector<std::optional<std::vector<float>>> paletteInk,
                std::shared_ptr<const StrokeSet> strokes = {});

    int blocksX() const { return m_nx; }
    int blocksY() const { return kBlocksY; }
    // The ink of the darkest candidate: a black cell's target.
    float fullInk() const { return m_fullInk; }

    // The unit for a cell whose tone place in the palette is toneUnit and whose sub-blocks want
    // the ink in target (blocksX() by blocksY()); its bytes (1 or 2) go to out. Mixed mode reads
    // the place in the palette ordered by measured darkness.
    void choose(ConvertMode mode, int toneUnit, const float* target, char* out) const;
    // The candidate (or in a full-width cell the pair of half-width ones) nearest to target;
    // its squared distance, the largest float when there is no candidate.
    float nearestShape(const float* target, char* out) const;

    // Trace mode: the stroke characters, the palette unit that fills tone place toneUnit (the
    // palette ordered by measured darkness), and a unit's measured ink as a share of the
    // darkest candidate's (1 where the font cannot draw it).
    const StrokeSet& strokes() const { return *m_strokes; }
    int fillUnit(int toneUnit) const;
    float unitDarkness(int unit) const;

private:
    struct Table {
        int dims = 0;
        std::vector<float> rows; // count * dims, candidate by candidate, until sealed
        // Once sealed: ink in steps of 1/kInkScale, lanes of kLanes candidates, each lane
        // dimension pair by pair, a pair's two values side by side for each candidate.
        std::vector<std::int16_t> ink;
        std::vector<std::int32_t> norm; // squared length of each, in steps squared
        std::vector<char> bytes;        // count * unit bytes
        int size = 0;
        int count() const { return size; }
        void add(const QByteArray& b, const std::vector<float>& v);
        void seal();
        // The index with the least squared distance to t, and that distance; the first of
        // equal ones.
        std::pair<int, float> nearest(const float* t) const;
    };

    bool m_zen;
    int m_nx, m_u;
    Table m_whole, m_halves;
    QByteArray m_palette;
    std::vector<std::vector<float>> m_paletteInk; // empty where the font has no shape
    std::vector<float> m_paletteMean;
    // The unit each tone place takes in mixed mode: the palette ordered by measured darkness,
    // units the font lacks left out; empty when the font has none of them.
    std::vector<int> m_byDarkness;
    float m_fullInk = 1;
    std::shared_ptr<const StrokeSet> m_strokes;
};

// Glyph shapes drawn through the port once per font, size and character, and the candidates of a
// run built once per font, size, width kind and palette. Safe to share between threads.
class GlyphShapes {
public:
    explicit GlyphShapes(GlyphPort port);

    // The candidates for palette bytes P (one byte a unit, or two in full-width mode): the
    // palette's characters and the built-in line characters the font has, and the strokes.
    std::shared_ptr<const ShapeChoice> choiceFor(const QString& fontName, bool zen,
                                                 const QByteArray& palette);

private:
    struct Drawn;
    // Ink means of one character (3 by 6 when half-width, 6 by 6 when full-width) and its
    // stroke measure, cached; nullptr when the font lacks it.
    const Drawn* drawn(const QString& fontName, const QString& text, bool full);
    std::optional<std::vector<float>> unitInk(const QString& fontName, const QByteArray& unit);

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
