#include "cli/text_output.h"

#include "engine/code_page.h"
#include "io/posix_io.h"
#include "messages/messages.h"
#include "text/margin_removal.h"

#include <QStringTokenizer>

#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

namespace zumbrel::cli {
namespace {

// Written in pieces of this size once past the hold-back.
constexpr qsizetype kChunk = qsizetype(1) << 20;

// One line in the output form. A line ends in whole palette units and line breaks are plain
// ASCII, so converting line by line gives the bytes converting the whole text would.
QByteArray lineBytes(QByteArrayView line, bool utf8) {
    QString text = engine::fromCodePage(line);
    if (!utf8) return engine::toCodePage(text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.toUtf8();
}

// Calls line(index, bytes) for each piece between CR LF until it returns false; false then.
template <typename LineFunction> bool forEachLine(QByteArrayView text, LineFunction line) {
    qsizetype start = 0;
    for (qsizetype index = 0;; ++index) {
        const qsizetype end = text.indexOf("\r\n", start);
        if (!line(index, text.sliced(start, (end < 0 ? text.size() : end) - start))) return false;
        if (end < 0) return true;
        start = end + 2;
    }
}

} // namespace

TextOutput::TextOutput(const Options& o, bool asciiPalette, bool stdoutOpen, QByteArray* memory)
    : m_o(o), m_trim(o.trim), m_drawn(!o.render.isEmpty()), m_utf8(o.utf8.value_or(false)),
      m_identity(asciiPalette), m_stdoutOpen(stdoutOpen), m_memory(memory),
      m_html(o.format == OutputFormat::Html), m_ansi(o.colors && o.format == OutputFormat::Text) {}

bool TextOutput::addColors(const unsigned char* rgb, int columns) {
    if (m_failed) return false;
    try {
        if (!wantsWholeText()) m_colors.rgb.clear();
        m_colors.columns = columns;
        m_colors.appendLine(rgb);
    } catch (const std::bad_alloc&) {
        m_colors = {};
        m_failed = true;
        m_errno = ENOMEM;
        return false;
    }
    return true;
}

QByteArray TextOutput::outputLine(QByteArrayView codePage, const unsigned char* rgb,
                                  int columns) const {
    if (m_ansi) return text::ansiLine(codePage, rgb, columns, m_o.colorDepth, m_utf8);
    return m_identity ? codePage.toByteArray() : lineBytes(codePage, m_utf8);
}

bool TextOutput::addLine(QByteArrayView line) {
    if (m_failed) return false;
    const bool first = std::exchange(m_first, false);
    if (wantsWholeText()) {
        // Called from inside the decoders: a failed allocation stops the run here instead of
        // unwinding through them.
        try {
            if (m_drawn) {
                if (!first) m_shown += QStringLiteral("\r\n");
                m_shown += engine::fromCodePage(line);
            } else {
                if (!first) m_text.append("\r\n", 2);
                m_text.append(line);
            }
        } catch (const std::bad_alloc&) {
            m_text = QByteArray();
            m_shown = QString();
            m_failed = true;
            m_errno = ENOMEM;
            return false;
        }
        return true;
    }
    if (!first) m_pending.append(m_utf8 ? "\n" : "\r\n");
    if (m_ansi)
        m_pending.append(outputLine(line, m_colors.line(0), m_colors.columns));
    else if (m_identity)
        m_pending.append(line);
    else
        m_pending.append(lineBytes(line, m_utf8));
    if (!m_streaming && m_pending.size() > kHoldBack) m_streaming = true;
    if (m_streaming && m_pending.size() >= kChunk) return flush();
    return true;
}

bool TextOutput::flush() {
    const bool ok = write(m_pending.constData(), m_pending.size());
    m_pending.clear();
    return ok;
}

bool TextOutput::write(const char* data, qsizetype size) {
    if (m_failed) return false;
    if (m_memory) {
        m_memory->append(data, size);
        return true;
    }
    if (!m_o.output.isEmpty()) {
        if (!m_file) {
            m_file = std::make_unique<io::FileWriter>(m_o.output);
            if (!m_file->open()) {
                m_failed = true;
                m_errno = m_file->error();
                return false;
            }
        }
        if (!m_file->write(data, size)) {
            m_failed = true;
            m_errno = m_file->error();
        }
        return !m_failed;
    }
    if (!m_stdoutOpen) {
        m_failed = true;
        m_errno = EBADF;
        return false;
    }
    if (!io::writeAll(STDOUT_FILENO, QByteArrayView(data, size))) {
        m_failed = true;
        m_errno = errno;
    }
    return !m_failed;
}

const QString& TextOutput::shownText() {
    if (m_trim && !std::exchange(m_trimmed, true)) {
        // The colours are cut as the text is: the same lines, the same columns off the left.
        if (!m_colors.isEmpty()) {
            text::MarginScan scan;
            for (QStringView line : QStringTokenizer(text::withoutEndMarks(m_shown), u"\r\n"))
                scan.addLine(line);
            m_colors = engine::trimmedColors(m_colors, scan.first(), scan.end(), scan.margin());
        }
        text::marginRemoveInPlace(m_shown);
    }
    return m_shown;
}

bool TextOutput::putLine(QStringView line, bool first) {
    if (!first) m_pending.append(m_utf8 ? "\n" : "\r\n");
    m_pending.append(m_utf8 ? line.toUtf8() : engine::toCodePage(line));
    return m_pending.size() < kChunk || flush();
}

// The margins are found in a first pass over the lines, then each line is cut as it is written:
// the text stays in its code-page bytes, held once.
bool TextOutput::putTrimmedBytes() {
    QByteArrayView bytes(m_text);
    // Code-page bytes of the end-of-file mark: a trail byte is never below 0x40.
    while (bytes.endsWith('\x1A'))
        bytes.chop(1);
    text::MarginScan scan;
    forEachLine(bytes, [&scan](qsizetype, QByteArrayView line) {
        scan.addLine(engine::fromCodePage(line));
        return true;
    });
    // Stops past the last line kept, or when writing fails.
    forEachLine(bytes, [&](qsizetype index, QByteArrayView line) {
        if (index < scan.first()) return true;
        if (index >= scan.end()) return false;
        return putLine(text::marginCutLine(engine::fromCodePage(line), scan.margin()),
                       index == scan.first());
    });
    if (m_failed) return false;
    m_text = QByteArray();
    if (m_utf8 && scan.first() < scan.end()) m_pending.append('\n');
    return true;
}

// The lines as they stay (margins cut with --trim) with their colours; then each line with its
// escapes, or the page. Held as lines: only a text in colour or a page is held so.
bool TextOutput::putColoredText() {
    QList<QByteArray> lines;
    if (m_drawn) {
        for (QStringView line : QStringTokenizer(shownText(), u"\r\n"))
            lines.append(engine::toCodePage(line));
        if (m_shown.isEmpty()) lines.clear();
    } else {
        QByteArrayView bytes(m_text);
        if (m_trim) {
            while (bytes.endsWith('\x1A'))
                bytes.chop(1);
        }
        if (!m_first)
            forEachLine(bytes, [&lines](qsizetype, QByteArrayView line) {
                lines.append(line.toByteArray());
                return true;
            });
        m_text = QByteArray();
        if (m_trim) {
            text::MarginScan scan;
            for (const QByteArray& line : lines)
                scan.addLine(engine::fromCodePage(line));
            QList<QByteArray> kept;
            for (qsizetype i = scan.first(); i < scan.end(); ++i)
                kept.append(engine::toCodePage(
                    text::marginCutLine(engine::fromCodePage(lines[i]), scan.margin())));
            lines = std::move(kept);
            if (!m_colors.isEmpty())
                m_colors = engine::trimmedColors(m_colors, scan.first(), scan.end(), scan.margin());
        }
    }
    const bool colored = m_o.colors && !m_colors.isEmpty();
    if (m_html) {
        m_pending += text::htmlPage(lines, colored ? &m_colors : nullptr, m_htmlStyle);
        return true;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) m_pending.append(m_utf8 ? "\n" : "\r\n");
        m_pending += colored && i < m_colors.lines()
                         ? outputLine(lines[i], m_colors.line(i), m_colors.columns)
                         : outputLine(lines[i], nullptr, 0);
        if (m_pending.size() >= kChunk && !flush()) return false;
    }
    if (m_utf8 && !lines.isEmpty()) m_pending.append('\n');
    return true;
}

bool TextOutput::finish() {
    if (m_failed) return false;
    if (m_html || (m_ansi && wantsWholeText())) {
        if (!putColoredText()) return false;
    } else if (m_drawn) {
        bool first = true;
        for (QStringView line : QStringTokenizer(shownText(), u"\r\n"))
            if (!putLine(line, std::exchange(first, false))) return false;
        // Every line ends in a line break, so "wc -l" and "while read" see the last one.
        if (m_utf8 && !m_shown.isEmpty()) m_pending.append('\n');
    } else if (m_trim) {
        if (!putTrimmedBytes()) return false;
    } else if (m_utf8 && !m_first)
        m_pending.append('\n');
    if (!write(m_pending.constData(), m_pending.size())) return false;
    m_pending.clear();
    if (m_file && !m_file->commit()) {
        m_failed = true;
        m_errno = m_file->error();
        return false;
    }
    return true;
}

QByteArray TextOutput::message() const {
    if (m_errno == ENOMEM)
        return msg::tool::pictureRefused(m_o.pictures.value(0), msg::tool::outOfMemory);
    if (!m_o.output.isEmpty()) return msg::tool::writeFailed(m_o.output, m_errno);
    if (m_errno == EPIPE) return {};
    if (m_errno == EBADF) return msg::tool::stdoutClosed.toUtf8();
    return msg::tool::stdoutWriteFailed(QString::fromLocal8Bit(std::strerror(m_errno)).toUtf8());
}

} // namespace zumbrel::cli
