// The conversion run: character cells over a picture's pixels, averaged, mapped through the tone
// range onto palette units; over a whole view or row by row as a picture is decoded.
#pragma once

#include "engine/cell_colors.h"
#include "engine/convert_mode.h"
#include "engine/pixel_block.h"
#include "engine/pixel_level.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zumbrel::engine {

class ShapeChoice;
class ReducedLevels;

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
    // Trace and mixed modes need the glyph shapes of the view's font; without them a run is tone.
    ConvertMode mode = ConvertMode::Tone;
    std::shared_ptr<const ShapeChoice> shapes;
};

struct RunHooks {
    std::function<void(int percent)> progress; // called only when the whole percentage changes
    std::function<bool()> shouldStop;          // called once per cell; true ends the run
};

// A converted text longer than this is refused before the run starts.
inline constexpr qint64 kTextSizeLimit = qint64(1) << 30;

// The exact length in bytes of the text a run over a W x H picture gives (lines of e units
// joined by CR LF); 0 when the run gives an empty text.
qint64 textSize(int W, int H, const RunParams& p);

// The converted text as code-page bytes, lines joined by CR LF, no final CR LF; nullopt when
// stopped (nothing is produced) or when the text would pass kTextSizeLimit. With colors, each
// character's cell colour too, from the same pass.
std::optional<QByteArray> convertText(const PixelView& view, const RunParams& p,
                                      const RunHooks& hooks = {}, CellColors* colors = nullptr);

// What a run reads from the pixels, before the tone range: each cell's mean level in tone mode,
// the picture's reduced levels in the shape modes.
struct CellLevels {
    QByteArray averages; // tone: a byte a cell, line by line
    // Trace and mixed modes: the picture's levels reduced by a whole factor, width by height.
    QByteArray traced;
    int tracedWidth = 0, tracedHeight = 0, tracedFactor = 1;
};

// Cell levels kept between runs over the same pixels: a new tone range, inversion or palette maps
// them again without reading the picture. The text is convertText's, byte for byte.
class CellCache {
public:
    // Levels beyond this many bytes are not kept.
    static constexpr qint64 kCellCacheLimit = qint64(64) << 20;
    // content names the pixels of view (the picture and its revision); the same content, view,
    // width, width kind, channels and mode kind reuse the levels.
    std::optional<QByteArray> convert(const PixelView& view, qint64 content, const RunParams& p,
                                      const RunHooks& hooks = {});
    void clear();

private:
    struct Key {
        qint64 content = 0;
        const unsigned char* data = nullptr;
        int W = 0, H = 0;
        qsizetype stride = 0;
        int textWidth = 0;
        bool zen = false;
        int channels = 0;
        int kind = 0; // 0 tone, 1 trace, 2 mix
        bool operator==(const Key&) const = default;
    };
    Key m_key;
    std::optional<CellLevels> m_levels;
};

// The run fed row by row, top row first: each line of text goes out as soon as its last row has
// arrived. A row may belong to two lines, or to many when cells are less than a row high.
class TextRun {
public:
    // Receives each line without its line break; false stops the run.
    using LineSink = std::function<bool(QByteArrayView line)>;
    // Receives the colours of the line about to go out: columns colours (colorColumns()), 3
    // bytes each (red, green, blue); false stops the run.
    using ColorSink = std::function<bool(const unsigned char* rgb, int columns)>;
    // Picks the tone range once the darkest and lightest levels are known (automatic range).
    using ToneChoice = std::function<std::pair<int, int>(int m0, int m1)>;

    // Rows of W pixels laid out as in a PixelView; H rows in all. With a tone choice, p.lo and
    // p.hi are ignored: the rows are scanned as the automatic tone range scans them, and lines
    // wait as one byte a cell until the scan ends.
    TextRun(int W, int H, const RunParams& p, RunHooks hooks, LineSink sink, ToneChoice tone = {});
    ~TextRun();
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

    // True when the run gives the empty text: no line will come.
    bool empty() const { return m_empty; }
    // Computes each cell's mean colour beside its level, in the same pass, and hands each line's
    // colours to sink just before the line (call before the first row). Without it the run reads
    // no colour at all.
    void sendColors(ColorSink sink);
    // Colours a line: one a half-width column, two a full-width cell.
    int colorColumns() const { return m_e * m_u; }
    // Takes the next row; false once the run has stopped.
    bool addRow(const unsigned char* row);
    // After the last row: sends what still waits. False when stopped.
    bool finish();

    // Keeps every line's cell levels in place of sending it (call before the first row); after
    // finish(), takeLevels() hands them out.
    void holdLevels();
    CellLevels takeLevels();
    // The text of levels held by a run of the same grid, channels and mode kind, through this
    // run's tone range, inversion and palette: its size, and the text written to text (that many
    // bytes, lines joined by CR LF). False when stopped.
    qint64 levelsTextSize(const CellLevels& levels) const;
    bool mapLevels(const CellLevels& levels, char* text);

private:
    struct Line {
        double y;
        int rowsWanted;
        int rowsSeen = 0;
        bool reuse = false; // the averages of the line before, from the same single row
        std::vector<quint32> columnSums;
        // Blue, green, red and the spare byte a pixel column: 16 bits while the line's rows
        // cannot overflow them (the common case, and half the work), else 32.
        std::vector<quint16> colorSums16;
        std::vector<quint32> colorSums;
    };
    void openLines();
    bool passRow(const unsigned char* row);
    bool completeLine(Line& line);
    void lineColors(const Line& line);
    template <typename Sum> void lineColorsFrom(const Line& line, const Sum* sums);
    void mapLine(const unsigned char* averages, char* out) const;
    bool sendLine(const unsigned char* averages, const unsigned char* colors);
    bool scanRow(const unsigned char* row);
    bool chooseTone(int m0, int m1);
    void setTone(int lo, int hi);
    // Trace and mixed modes: the lines of reduced levels, each to sink.
    bool shapeLevels(const QByteArray& levels, int w, int h, int factor,
                     const std::function<bool(const char*, qsizetype)>& sink) const;

    int m_W, m_H, m_e, m_u;
    double m_d, m_f;
    QByteArray m_P;
    RunParams m_params;
    RunHooks m_hooks;
    LineSink m_sink;
    ToneChoice m_tone;
    bool m_empty = false;
    bool m_stopped = false;
    int m_row = 0;      // the next row to arrive
    double m_yNext = 0; // where the next line starts
    int m_lastPercent = -1;
    std::vector<int> m_cellColumns, m_cellStart;
    std::deque<Line> m_open; // lines that started, in order
    std::vector<std::vector<quint32>> m_spareSums, m_spareColorSums;
    std::vector<std::vector<quint16>> m_spareColorSums16;
    std::vector<unsigned char> m_averages; // one line's cell averages
    int m_singleRow = -1;                  // the row of the last line opened, if it has one row
    std::vector<int> m_unitOf; // unit index of each cell average, once the tone is known
    QByteArray m_lineBytes;
    // Trace and mixed modes: the candidates, and the tone range in force.
    std::shared_ptr<const ShapeChoice> m_shapes;
    int m_lo = 0, m_hi = 255;
    // The automatic tone range: levels seen so far, and the cell averages of lines that wait.
    bool m_scanning = false;
    bool m_holding = false;
    int m_m0 = 255, m_m1 = 0;
    QByteArray m_waiting;
    // Colours: the sink, one line's colours, those of the lines that wait, and in the shape
    // modes those of every line until the text comes at the end.
    ColorSink m_colorSink;
    std::vector<unsigned char> m_lineColors;
    QByteArray m_waitingColors;
    QByteArray m_shapeColors;
    void (*m_addRow)(const unsigned char*, int, quint32*) = nullptr;
    // Trace mode reads the whole picture, reduced, before its first line: strokes are chosen
    // with their neighbours, and light lines on dark are known only at the end.
    std::unique_ptr<ReducedLevels> m_reduced;
    int m_lines = 0;
};

} // namespace zumbrel::engine
