// The colour beside each character of a converted text: the mean of the picture's pixels in its
// cell, one colour a half-width column (a full-width cell has one a half).
#pragma once

#include <QByteArray>

namespace zumbrel::engine {

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Lines of colours as the text's lines: columns colours a line, red, green, blue bytes each.
struct CellColors {
    int columns = 0;
    QByteArray rgb;

    bool isEmpty() const { return columns <= 0 || rgb.isEmpty(); }
    qsizetype lines() const { return columns > 0 ? rgb.size() / (3 * qsizetype(columns)) : 0; }
    const unsigned char* line(qsizetype i) const {
        return reinterpret_cast<const unsigned char*>(rgb.constData()) + i * 3 * columns;
    }
    // The colour of column x of line i; black outside the grid.
    Rgb at(qsizetype i, qsizetype x) const {
        if (i < 0 || i >= lines() || x < 0 || x >= columns) return {};
        const unsigned char* c = line(i) + 3 * x;
        return {c[0], c[1], c[2]};
    }
    void appendLine(const unsigned char* rgbLine) {
        rgb.append(reinterpret_cast<const char*>(rgbLine), 3 * qsizetype(columns));
    }
};

// The colours of the text that margin removal leaves: lines first to end - 1, margin columns off
// the left of each.
CellColors trimmedColors(const CellColors& colors, qsizetype first, qsizetype end, int margin);

} // namespace zumbrel::engine
