// Where zumbrel-convert's text goes: standard output or the --output file, in the form the
// options ask for, written while the run goes on.
#pragma once

#include "cli/options.h"
#include "engine/cell_colors.h"
#include "io/atomic_file.h"
#include "text/colored_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace zumbrel::cli {

class TextOutput {
public:
    // Held back before the first write, so a picture that turns out cut leaves no partial text.
    static constexpr qsizetype kHoldBack = qsizetype(64) << 20;

    // asciiPalette: every palette byte is below 0x80, so a line is the same bytes in Shift-JIS
    // and in UTF-8 and needs no round trip.
    // stdoutOpen: false when the tool started with standard output closed.
    // memory: set, the text is kept there instead of written to standard output.
    TextOutput(const Options& o, bool asciiPalette, bool stdoutOpen, QByteArray* memory = nullptr);

    // True when the text is wanted whole before anything is written (margin removal, rendering,
    // an HTML page).
    bool wantsWholeText() const { return m_trim || m_drawn || m_html; }
    // The page's title, font and colours, for --format html.
    void setHtmlStyle(const text::HtmlStyle& style) { m_htmlStyle = style; }
    // With --color or an HTML page: the colours of the line that comes next (columns colours, 3
    // bytes each).
    bool addColors(const unsigned char* rgb, int columns);
    // One converted line (code-page bytes, no line break); false once writing has failed.
    bool addLine(QByteArrayView line);
    // The colours of the text shownText() gives, line by line; empty without colours.
    const engine::CellColors& shownColors() const { return m_colors; }
    // With --render, after the last line: the text as the view shows it, margins removed with
    // --trim. Held once, as it was decoded line by line; the output is made from it too.
    const QString& shownText();
    // Writes what is left and completes the file. False on failure.
    bool finish();
    // After a failure: the message for standard error; empty when the reader of standard output
    // closed it early, which ends the tool quietly.
    QByteArray message() const;

private:
    bool write(const char* data, qsizetype size);
    bool flush();
    // Adds one line of a text wanted whole in the output form, written in pieces as it goes.
    bool putLine(QStringView line, bool first);
    bool putTrimmedBytes();
    // The text with its colours, as terminal escapes or a page, once it is whole.
    bool putColoredText();
    QByteArray outputLine(QByteArrayView codePage, const unsigned char* rgb, int columns) const;

    const Options& m_o;
    bool m_trim;
    bool m_drawn; // --render: the text is kept decoded, as the drawing takes it
    bool m_utf8;
    bool m_identity;
    bool m_stdoutOpen;
    QByteArray* m_memory;
    bool m_first = true;
    bool m_streaming = false; // past the hold-back: written as it comes
    bool m_failed = false;
    int m_errno = 0;
    QByteArray m_text; // --trim alone: the whole text in code-page bytes, a byte a half-width
    QString m_shown;   // --render: the whole text
    bool m_trimmed = false;
    bool m_html;                 // --format html
    bool m_ansi;                 // colour escapes in the text
    engine::CellColors m_colors; // whole-text forms: every line's; else the next line's
    text::HtmlStyle m_htmlStyle;
    QByteArray m_pending; // output bytes not yet written
    std::unique_ptr<io::FileWriter> m_file;
};

} // namespace zumbrel::cli
