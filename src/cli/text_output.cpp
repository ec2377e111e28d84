#include "cli/text_output.h"

#include "command/messages.h"
#include "engine/code_page.h"
#include "text/margin_removal.h"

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

} // namespace

QByteArray outputBytes(QString text, const Options& o) {
    if (!o.utf8.value_or(false)) return engine::toCodePage(text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Every line ends in a line break, so "wc -l" and "while read" see the last one.
    if (!text.isEmpty()) text += u'\n';
    return text.toUtf8();
}

TextOutput::TextOutput(const Options& o, bool asciiPalette, bool stdoutOpen, QByteArray* memory)
    : m_o(o), m_whole(o.trim || !o.render.isEmpty()), m_utf8(o.utf8.value_or(false)),
      m_identity(asciiPalette), m_stdoutOpen(stdoutOpen), m_memory(memory) {}

bool TextOutput::addLine(QByteArrayView line) {
    if (m_failed) return false;
    const bool first = std::exchange(m_first, false);
    if (m_whole) {
        // Called from inside the decoders: a failed allocation stops the run here instead of
        // unwinding through them.
        try {
            if (!first) m_text.append("\r\n", 2);
            m_text.append(line);
        } catch (const std::bad_alloc&) {
            m_text = QByteArray();
            m_failed = true;
            m_errno = ENOMEM;
            return false;
        }
        return true;
    }
    if (!first) m_pending.append(m_utf8 ? "\n" : "\r\n");
    if (m_identity)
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
            m_file = std::make_unique<text::FileWriter>(m_o.output);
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
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size_t(qMin<qsizetype>(size, kChunk)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            m_errno = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

const QString& TextOutput::shownText() {
    if (!m_shown) {
        m_shown = engine::fromCodePage(std::exchange(m_text, QByteArray()));
        if (m_o.trim) m_shown = text::MarginRemove(*m_shown);
    }
    return *m_shown;
}

bool TextOutput::finish() {
    if (m_failed) return false;
    if (m_whole) {
        shownText();
        m_pending = outputBytes(std::exchange(*m_shown, QString()), m_o);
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
        return command::msg::tool::pictureRefused(m_o.pictures.value(0),
                                                  command::msg::tool::outOfMemory);
    if (!m_o.output.isEmpty()) return command::msg::saveFailed(m_o.output);
    if (m_errno == EPIPE) return {};
    if (m_errno == EBADF) return command::msg::tool::stdoutClosed.toUtf8();
    return command::msg::tool::stdoutWriteFailed(QString::fromLocal8Bit(std::strerror(m_errno)))
        .toUtf8();
}

} // namespace zumbrel::cli
