// Text art in colour: terminal escapes and HTML pages from code-page lines and their cell colours.
#pragma once

#include "engine/cell_colors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace zumbrel::text {

using engine::CellColors;
using engine::Rgb;

// The colour a character of a line shows: its cell's, the mean of a full-width character's two
// halves. rgb holds the line's colour columns.
Rgb characterColor(const unsigned char* rgb, int columns, int column, int width);

// Whether a character (its code-page bytes) shows no ink, so any colour will do.
bool isBlankCharacter(QByteArrayView bytes);

// The nearest colour of the 256-colour palette's cube and grey ramp (16 to 255); the first 16
// are left out, as each terminal shows them its own way.
int paletteIndex256(Rgb c);

enum class ColorDepth { Palette256, TrueColor };

// Whether standard output gets colour escapes under --color auto: a terminal, NO_COLOR unset or
// empty, TERM set and not dumb.
bool terminalWantsColor(bool isTerminal, const QByteArray& noColor, const QByteArray& term);
// 24-bit colour when COLORTERM says so, else the 256-colour palette.
ColorDepth terminalColorDepth(const QByteArray& colorTerm);

// One line with the escapes of its characters' colours: an escape only where the colour changes
// (blanks take any), a reset at the end of every line that set a colour, so that a reader that
// stops after any line leaves the terminal as it was. utf8: the characters in UTF-8, else in
// their code-page bytes.
QByteArray ansiLine(QByteArrayView line, const unsigned char* rgb, int columns, ColorDepth depth,
                    bool utf8);

// How a page looks: the view's font, its background and, for a text without colours, its text
// colour.
struct HtmlStyle {
    QString title;
    QString fontName;
    // The face the view draws fontName with, when known: named first, since office programs
    // read only the first family of the list.
    QString drawnFontName;
    int fontSize = 9; // points
    Rgb background{255, 255, 255};
    Rgb foreground{0, 0, 0};
};

// A whole UTF-8 HTML5 page of the lines (code-page bytes): a <pre> in the view's font with runs of
// one colour in one element, styled by classes. Colours close to one another share a run, only
// as far as the page must to stay within a few times the plain text's size. colors null or
// empty: the text in the foreground colour.
QByteArray htmlPage(const QList<QByteArray>& lines, const CellColors* colors,
                    const HtmlStyle& style);
// The same text as a fragment with inline styles, for the clipboard: mail and office programs
// drop a page's style sheet but keep the styles of its elements.
QByteArray htmlFragment(const QList<QByteArray>& lines, const CellColors* colors,
                        const HtmlStyle& style);

// The classic default of a system colour code, or the colour an RGB code (0x00BBGGRR) names: what
// a program without a desktop's palette resolves the view's colour codes to.
Rgb defaultColorOf(qint32 code);

} // namespace zumbrel::text
