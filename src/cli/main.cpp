// zumbrel-convert converts pictures into text art from the command line, step for step as the
// main window's convert command does. The plain conversion needs Qt Core only: the picture is
// converted while it is decoded; the Qt Gui plugin is loaded only to draw text or for the formats
// left to Qt's readers.
#include "cli/gui_loader.h"
#include "cli/options.h"
#include "cli/picture_input.h"
#include "cli/picture_rows.h"
#include "cli/standard_streams.h"
#include "cli/text_output.h"
#include "command/convert_session.h"
#include "engine/code_page.h"
#include "io/atomic_file.h"
#include "io/posix_io.h"
#include "io/small_file.h"
#include "messages/messages.h"
#include "platform/decode/picture_decoder.h"
#include "settings/live_setting.h"
#include "settings/settings.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <clocale>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zumbrel;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
// The memory one picture may take, its drawing included; the pictures of a batch share it.
constexpr qint64 kPictureMemory = platform::kDecodeMemoryLimit;

// Every message names the program.
int fail(const QByteArray& message) {
    if (!message.isEmpty()) io::writeAll(STDERR_FILENO, msg::tool::named(message) + '\n');
    return kFailed;
}
int fail(const QString& message) {
    return fail(message.toUtf8());
}

// The main window's controls as they show the settings, then changed as the options say.
command::ConvertControls controlsFor(const settings::Settings& s, const cli::Options& o) {
    command::ConvertControls c;
    c.widthText = o.width.value_or(QString::number(s.TextWidth));
    c.zenkaku = o.zenkaku.value_or(s.ZenFlg);
    c.reverse = o.reverse.value_or(s.RvFlg);
    c.textTable = o.palette.value_or(s.TextTable);
    c.zenTable = o.zenPalette.value_or(s.ZenTable);
    const engine::ChannelFlags ch =
        o.channels.value_or(engine::ChannelFlags{s.Red, s.Green, s.Blue});
    c.red = ch.Red;
    c.green = ch.Green;
    c.blue = ch.Blue;
    c.mode = o.mode;
    return c;
}

// A bad value found once the settings or the picture are known: what is allowed, and where to
// read more.
int badUsage(const QByteArray& message) {
    io::writeAll(STDERR_FILENO,
                 msg::tool::named(message) + '\n' + msg::tool::tryHelp.toUtf8() + '\n');
    return kBadUsage;
}

enum class SettingsRead { Read, Unreadable, NotSettings };

// A settings file holds its [Settings] section in lines that end in CR LF, and text only: a
// picture or any other file named by mistake is no settings file, not an empty one.
bool isSettingsText(const QByteArray& bytes) {
    return !bytes.contains('\0') &&
           (bytes.startsWith("[Settings]\r\n") || bytes.contains("\r\n[Settings]\r\n"));
}

// Reads the settings file named by its bytes; a file that cannot be read is a mistake worth
// saying, since it was named on purpose. Only a regular file is read, never waited on.
SettingsRead readSettings(const QByteArray& path, settings::Settings& s) {
    const int fd = io::openFile(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return SettingsRead::Unreadable;
    const QString opened = QStringLiteral("/proc/self/fd/%1").arg(fd);
    struct stat st {};
    SettingsRead read = SettingsRead::Unreadable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const io::SmallFile file = io::readSmallFile(opened, settings::kMaxIniSize);
        if (file.status == io::SmallFile::Read && !isSettingsText(file.bytes))
            read = SettingsRead::NotSettings;
        else if (settings::readSettingsFile(opened, s) == settings::IniStatus::Read)
            read = SettingsRead::Read;
    }
    ::close(fd);
    return read;
}

// Reads the --settings file if one was named: kDone, or the exit status and the message why not
// (one that cannot be read is a failure, one that is no settings file a bad value).
std::pair<int, QByteArray> loadSettings(const QByteArray& path, settings::Settings& s) {
    if (path.isEmpty()) return {kDone, {}};
    switch (readSettings(path, s)) {
    case SettingsRead::Read:
        return {kDone, {}};
    case SettingsRead::NotSettings:
        return {kBadUsage, msg::tool::notSettingsFile(path)};
    case SettingsRead::Unreadable:
        break;
    }
    return {kFailed, msg::tool::settingsUnreadable(path)};
}

// One picture's conversion, on the main thread or a worker's: Qt Gui's drawing is started on the
// main thread before any worker needs it.
// Glyph shapes drawn by the drawing part, in the view's font.
engine::GlyphPort drawnGlyphs(cli::GuiServices* services) {
    return [services](const QString& fontName, int fontSize, const QString& text) {
        return services->glyph(fontName, fontSize, text);
    };
}

// The page's look: the view's font and background; the picture's file name as its title.
text::HtmlStyle htmlStyle(const settings::Settings& s, const QByteArray& picture) {
    text::HtmlStyle style;
    style.title = picture == "-" ? QStringLiteral("zumbrel")
                                 : QFile::decodeName(picture.mid(picture.lastIndexOf('/') + 1));
    style.fontName = s.FontName;
    style.fontSize = s.FontSize;
    style.background = text::defaultColorOf(s.BackColor);
    style.foreground = text::defaultColorOf(s.ForeColor);
    return style;
}

struct Tool {
    const cli::Options& o; // o.pictures[0] is the picture; o.output and o.render its targets
    int* argc;
    char** argv;
    bool stdoutOpen;
    engine::GlyphShapes* glyphs = nullptr; // shared by a batch's pictures; else the tool's own
    QByteArray* text = nullptr;            // set: the text is kept here instead of written
    QByteArray* messages = nullptr;        // set: messages are kept here instead of written
    // Set in a batch: the memory a picture takes is held from the batch's budget, and given back
    // when the picture is done.
    std::function<void(qint64)> reserve = {};
    std::function<void(qint64)> giveBack = {};
    // Set in a batch: the drawing's share, taken beside what the picture holds.
    std::function<void(qint64)> reserveDrawing = {};
    qint64 drawingTaken = 0;

    cli::GuiServices* drawing(QString* error) { return cli::drawingServices(argc, argv, error); }
    const QByteArray& picture() const { return o.pictures.front(); }
    int fail(const QByteArray& message) {
        if (!messages) return ::fail(message);
        if (!message.isEmpty()) *messages += msg::tool::named(message) + '\n';
        return kFailed;
    }
    int badUsage(const QByteArray& message) {
        if (!messages) return ::badUsage(message);
        fail(message);
        return kBadUsage;
    }
    int fail(const QString& message) { return fail(message.toUtf8()); }
    int cannotDraw(const QString& why) {
        return fail(msg::tool::pictureRefused(picture(), msg::tool::needsPluginToDraw(why)));
    }

    int run();
    int convert();
    bool decode(cli::ConversionRows& rows, QByteArray* why);
    int render(const QString& shown, const engine::CellColors& colors, const settings::Settings& s,
               const cli::ConversionRows& rows, qint64 held);
};

// Decodes the picture into the rows; formats left to Qt's readers go through Qt Gui. False with
// the message in *why when the picture was not converted.
bool Tool::decode(cli::ConversionRows& rows, QByteArray* why) {
    const auto refuse = [&](const QString& reason) {
        *why = msg::tool::pictureRefused(picture(), reason);
        return false;
    };
    int fd = -1;
    platform::DecodeStatus status = platform::DecodeStatus::NotPicture;
    if (picture() == "-") {
        QByteArray bytes;
        if (const std::optional<QString> refused = cli::readStandardInput(bytes))
            return refuse(*refused);
        status = platform::decodePicture(QByteArrayView(bytes), rows);
        if (status == platform::DecodeStatus::OtherFormat) {
            fd = cli::memoryFile(bytes);
            if (fd < 0) return refuse(QString::fromLocal8Bit(std::strerror(errno)));
        }
    } else {
        const platform::PictureFile file = platform::openPicture(picture());
        if (const QString reason = cli::refusalReason(file); !reason.isEmpty()) {
            if (file.fd >= 0) ::close(file.fd);
            return refuse(reason);
        }
        fd = file.fd;
        status = platform::decodePicture(fd, rows);
    }
    if (status == platform::DecodeStatus::OtherFormat) {
        QString error;
        cli::GuiServices* services = cli::guiServices(argc, argv, &error);
        // By descriptor: the file read is the one opened, whatever its name's bytes.
        if (!services) {
            ::close(fd);
            return refuse(msg::tool::needsPluginToRead(error));
        }
        status = services->decodeOther(QStringLiteral("/proc/self/fd/%1").arg(fd), rows);
    }
    ::close(fd);
    if (status == platform::DecodeStatus::Done) return true;
    if (!why->isEmpty()) return false;
    if (rows.textTooLong()) return refuse(msg::tool::textTooLarge);
    return refuse(cli::refusalReason(status));
}

// Draws the text as the text view does and saves the picture: PNG for ".png", BMP for ".bmp".
// The drawing takes its share of the memory a picture may use beside what the picture holds
// (held): one that cannot fit is refused, in a batch it waits for the others' memory.
int Tool::render(const QString& shown, const engine::CellColors& colors,
                 const settings::Settings& s, const cli::ConversionRows& rows, qint64 held) {
    QString error;
    cli::GuiServices* services = drawing(&error);
    if (!services) return cannotDraw(error);
    qint64 needed = -1;
    const auto take = [&](qint64 bytes) {
        needed = bytes;
        if (held + bytes > kPictureMemory) return false;
        if (reserveDrawing) reserveDrawing(bytes);
        drawingTaken += bytes;
        return true;
    };
    const cli::GuiServices::Rendered r =
        services->render(shown, s, rows.area().data(), rows.areaSize().width(),
                         rows.areaSize().height(), o.render, take, colors);
    switch (r.status) {
    case cli::GuiServices::Rendered::Written:
        return kDone;
    case cli::GuiServices::Rendered::Empty:
        return fail(msg::tool::pictureRefused(picture(), msg::noPictureToSave));
    case cli::GuiServices::Rendered::TooLarge:
        return fail(msg::tool::tooLargeToDraw(picture(), o.render, needed, held, kPictureMemory));
    case cli::GuiServices::Rendered::WriteFailed:
        break;
    }
    return fail(msg::tool::writeFailed(o.render, r.error));
}

// The whole text, the margin removal and the drawing may need more memory than there is: the
// memory message, as the window gives it, and the temporary output file removed on the way out.
int Tool::run() {
    try {
        return convert();
    } catch (const std::bad_alloc&) {
        return fail(msg::tool::pictureRefused(picture(), msg::tool::outOfMemory));
    }
}

int Tool::convert() {
    settings::Settings s;
    if (const auto [status, why] = loadSettings(o.settingsFile, s); status != kDone)
        return status == kBadUsage ? badUsage(why) : fail(why);
    command::SliderModel slider;
    command::restoreSlider(slider, s);
    command::ConvertSession session(controlsFor(s, o), slider, s);
    if (o.tone) session.setToneRange({o.tone->lo, o.tone->hi});
    // Trace and mix measure the characters' shapes in the view's font, which takes Qt Gui.
    std::optional<engine::GlyphShapes> ownGlyphs;
    if (o.mode != engine::ConvertMode::Tone) {
        QString error;
        cli::GuiServices* services = drawing(&error);
        if (!services) return cannotDraw(error);
        if (!glyphs) glyphs = &ownGlyphs.emplace(drawnGlyphs(services));
        session.setGlyphShapes(glyphs);
    }

    cli::ConversionPlan plan;
    plan.session = &session;
    plan.area = o.area.value_or(engine::AreaSelection{});
    plan.autoTone = o.autoTone;
    plan.keepArea = !o.render.isEmpty();
    plan.reserve = reserve;
    if (o.maxLines > 0) {
        plan.fitWidth = [this, zenkaku = session.controls().zenkaku](QSize area) {
            return QString::number(cli::fittedWidth(o, area, zenkaku));
        };
    }
    if (o.sortPalette) {
        QString error;
        cli::GuiServices* services = drawing(&error);
        if (!services) return cannotDraw(error);
        const Outcome<QString> sorted =
            session.sortPalette(session.controls().zenkaku, [&](const QString& unit) {
                return services->darkness(s.FontName, s.FontSize, unit);
            });
        if (!sorted) plan.sortRefusal = sorted.message();
    }

    const command::ConvertControls& c = session.controls();
    const QByteArray palette = engine::toCodePage(c.zenkaku ? c.zenTable : c.textTable);
    // Trace and mix also draw with characters beyond the palette (half-width katakana).
    const bool ascii =
        c.mode == engine::ConvertMode::Tone &&
        std::all_of(palette.begin(), palette.end(), [](char ch) { return uchar(ch) < 0x80; });
    cli::TextOutput output(o, ascii, stdoutOpen, text);
    if (o.format == cli::OutputFormat::Html) output.setHtmlStyle(htmlStyle(s, picture()));
    if (o.colors || o.renderColors) {
        plan.colors = [&output](const unsigned char* rgb, int columns) {
            return output.addColors(rgb, columns);
        };
    }
    cli::ConversionRows rows(std::move(plan),
                             [&output](QByteArrayView line) { return output.addLine(line); });
    const auto giveBackAtEnd = qScopeGuard([&] {
        if (giveBack) giveBack(rows.reserved() + drawingTaken);
    });
    if (QByteArray why; !decode(rows, &why)) return fail(why);
    if (const Status finished = rows.finish(); !finished) {
        // The area is a value of the command line: one outside the picture is a usage error
        // that says what the picture allows.
        if (o.area && finished.message() == msg::areaOutOfRange()) {
            const QSize size = rows.pictureSize();
            return badUsage(msg::tool::pictureRefused(
                picture(), msg::tool::areaOutside(size.width(), size.height())));
        }
        return fail(finished.message().text);
    }

    // A drawing refused or failed still leaves the text written where it was asked for.
    int drawn = kDone;
    if (!o.render.isEmpty()) {
        const QString& shown = output.shownText();
        const qint64 area = qint64(rows.area().size());
        drawn = render(shown, o.renderColors ? output.shownColors() : engine::CellColors(), s, rows,
                       std::max(rows.reserved(), area) + shown.size() * 2);
    }
    if (!output.finish()) return fail(output.message());
    return drawn;
}

// Whether the user's locale uses UTF-8: there Shift-JIS on a terminal or through a pipe (less,
// grep) would be garbage.
bool utf8Locale() {
    const std::string old = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, old.c_str());
    return utf8;
}

// Makes the --output-dir folder, or takes the one already there when it is this user's (or the
// system's): one that another user made in its place, say in /tmp, could hold their links or
// show them the texts. The message when it cannot be used, else "".
QByteArray outputFolderProblem(const QByteArray& dir) {
    if (::mkdir(dir.constData(), 0777) == 0) return {};
    const int error = errno;
    const uid_t me = ::geteuid();
    struct stat named {
    }, st{};
    QString why;
    if (error != EEXIST || ::lstat(dir.constData(), &named) != 0)
        why = QString::fromLocal8Bit(std::strerror(error));
    else if (S_ISLNK(named.st_mode) && named.st_uid != me && named.st_uid != 0)
        why = msg::tool::otherUsersLink;
    else if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        why = msg::tool::notAFolder;
    else if (st.st_uid != me && st.st_uid != 0)
        why = msg::tool::otherUsersFolder;
    else
        return {};
    return msg::tool::outputFolderUnusable(dir, why);
}

// Several pictures, or --output-dir: each picture converted on its own, in parallel, the texts
// written in the order given. To standard output each text follows the one before: in UTF-8
// its final line break parts them, in Shift-JIS a CR LF does.
class Batch {
public:
    Batch(const cli::Options& o, int* argc, char** argv, bool stdoutOpen)
        : m_o(o), m_argc(argc), m_argv(argv), m_stdoutOpen(stdoutOpen),
          m_jobs(size_t(o.pictures.size())),
          m_progress(o.pictures.size() > 1 && ::isatty(STDERR_FILENO)) {}

    int run() {
        if (!m_o.outputDir.isEmpty()) {
            if (const QByteArray why = outputFolderProblem(m_o.outputDir); !why.isEmpty())
                return fail(why);
        }
        // Any worker may need the plugin for Qt's picture readers: where it lies is found here.
        cli::findPluginFolder(m_argc, m_argv);
        // Qt Gui starts on the main thread: drawing (the rendering and the palette sort) is
        // started here, before the workers draw. A failure is each picture's to report.
        if (!m_o.render.isEmpty() || m_o.sortPalette || m_o.mode != engine::ConvertMode::Tone) {
            // One set of glyph shapes for every picture: drawn once, shared by the workers.
            if (cli::GuiServices* services = cli::drawingServices(m_argc, m_argv, nullptr);
                services && m_o.mode != engine::ConvertMode::Tone)
                m_glyphs.emplace(drawnGlyphs(services));
        }
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t count =
            std::min<size_t>(m_o.jobs > 0 ? size_t(m_o.jobs) : cores, size_t(m_o.pictures.size()));
        // Workers run at most this many pictures ahead of the one being written, so the texts
        // held for standard output stay few.
        m_ahead = qsizetype(2 * count);
        std::vector<std::thread> workers;
        for (size_t t = 0; t < count; ++t)
            workers.emplace_back([this] { work(); });
        int status = kDone;
        for (qsizetype i = 0; i < m_o.pictures.size(); ++i) {
            Job& job = m_jobs[size_t(i)];
            {
                std::unique_lock lock(m_mutex);
                m_doneChanged.wait(lock, [&job] { return job.done; });
            }
            if (!report(i, job)) {
                status = kFailed;
                break;
            }
            // A bad value outranks a failure: the exit status is the worst of the pictures'.
            status = std::max(status, job.status);
            const qint64 written = job.text.size();
            job.text = QByteArray();
            std::lock_guard lock(m_mutex);
            m_reported = i + 1;
            m_held -= written;
            m_texts -= written;
            m_doneChanged.notify_all();
        }
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_doneChanged.notify_all();
        }
        for (std::thread& worker : workers)
            worker.join();
        if (m_progress) io::writeAll(STDERR_FILENO, "\r\033[K");
        return status;
    }

private:
    struct Job {
        QByteArray text; // for standard output
        QByteArray messages;
        int status = kDone;
        bool done = false; // guarded by m_mutex
    };

    void work() {
        for (;;) {
            qsizetype i = 0;
            {
                std::unique_lock lock(m_mutex);
                // Texts waiting for standard output hold the budget too, and a slow reader
                // holds the pictures back: none is begun beside them but the next to be written.
                m_doneChanged.wait(lock, [this] {
                    return m_stop ||
                           (m_next < m_reported + m_ahead &&
                            ((m_held < kBudget && m_texts < kTextsAhead) || m_next == m_reported));
                });
                if (m_stop) return;
                i = m_next++;
            }
            if (i >= m_o.pictures.size()) return;
            convert(i);
            std::lock_guard lock(m_mutex);
            m_held += m_jobs[size_t(i)].text.size();
            m_texts += m_jobs[size_t(i)].text.size();
            m_jobs[size_t(i)].done = true;
            m_doneChanged.notify_all();
        }
    }

    void convert(qsizetype i) {
        Job& job = m_jobs[size_t(i)];
        cli::Options one = m_o;
        const QByteArray& picture = m_o.pictures[i];
        one.pictures = {picture};
        if (!m_o.outputDir.isEmpty()) {
            one.output = cli::outputName(m_o, picture);
            if (!m_o.render.isEmpty()) one.render = cli::renderName(m_o, picture);
        }
        job.text.clear();
        job.messages.clear();
        Tool tool{one, m_argc, m_argv, m_stdoutOpen};
        tool.text = one.output.isEmpty() ? &job.text : nullptr;
        tool.glyphs = m_glyphs ? &*m_glyphs : nullptr;
        tool.messages = &job.messages;
        qint64 taken = 0;
        tool.reserve = [this, i, &taken](qint64 bytes) {
            reserve(i, bytes, taken == 0);
            taken += bytes;
        };
        tool.giveBack = [this](qint64 bytes) { giveBack(bytes); };
        tool.reserveDrawing = [this, &taken](qint64 bytes) { reserveDrawing(taken, bytes); };
        job.status = tool.run();
    }

    // Picture i takes bytes from the budget. Its first share waits until it fits beside what the
    // others hold; once a picture holds memory it never waits, so it ends and gives it back. The
    // next picture to be written does not wait for the texts waiting behind it.
    void reserve(qsizetype i, qint64 bytes, bool first) {
        std::unique_lock lock(m_mutex);
        if (first)
            m_doneChanged.wait(lock, [&] {
                const qint64 others = i == m_reported ? m_held - m_texts : m_held;
                return m_stop || others == 0 || others + bytes <= kBudget;
            });
        m_held += bytes;
    }
    // A picture that holds own bytes takes bytes more for its drawing. It waits until they fit
    // beside what all pictures hold; when every picture at work that holds memory waits so, one
    // goes on, so none waits for ever.
    void reserveDrawing(qint64 own, qint64 bytes) {
        std::unique_lock lock(m_mutex);
        m_waiting += own;
        m_doneChanged.wait(lock, [&] {
            return m_stop || m_held + bytes <= kBudget || m_held - m_texts - m_waiting == 0;
        });
        m_waiting -= own;
        m_held += bytes;
    }
    void giveBack(qint64 bytes) {
        std::lock_guard lock(m_mutex);
        m_held -= bytes;
        m_doneChanged.notify_all();
    }

    // Writes a finished picture's messages and text; false once standard output has failed.
    bool report(qsizetype i, const Job& job) {
        if (m_progress) io::writeAll(STDERR_FILENO, "\r\033[K");
        io::writeAll(STDERR_FILENO, job.messages);
        if (job.status == kDone && m_o.outputDir.isEmpty()) {
            // The parting CR LF goes on its own: the text is not copied to be written.
            const bool parted = m_written++ > 0 && !m_o.utf8.value_or(false);
            if (!m_stdoutOpen || (parted && !io::writeAll(STDOUT_FILENO, "\r\n")) ||
                !io::writeAll(STDOUT_FILENO, job.text)) {
                if (errno != EPIPE) fail(cli::stdoutWriteFailure(m_stdoutOpen));
                return false;
            }
        }
        if (m_progress) {
            io::writeAll(STDERR_FILENO, msg::tool::batchProgress(i + 1, m_o.pictures.size()));
        }
        return true;
    }

    // The memory the pictures of a batch share, as one picture may take it alone.
    static constexpr qint64 kBudget = kPictureMemory;
    // Finished texts that may wait for standard output before the workers wait with them.
    static constexpr qint64 kTextsAhead = qint64(64) << 20;

    const cli::Options& m_o;
    int* m_argc;
    char** m_argv;
    bool m_stdoutOpen;
    std::vector<Job> m_jobs;
    std::optional<engine::GlyphShapes> m_glyphs;
    bool m_progress;
    std::mutex m_mutex;
    // Guarded by m_mutex:
    qsizetype m_next = 0;     // the next picture a worker takes
    qsizetype m_reported = 0; // pictures written so far
    qsizetype m_ahead = 0;
    qint64 m_held = 0;    // bytes of the budget taken by pictures at work and texts not yet written
    qint64 m_texts = 0;   // of which the texts
    qint64 m_waiting = 0; // of which pictures' that wait for their drawing's share
    bool m_stop = false;
    std::condition_variable m_doneChanged;
    int m_written = 0;
};

// Every signal that would end the tool (Ctrl+C, a hang-up, SIGTERM, SIGQUIT, SIGALRM, SIGUSR1, a
// CPU limit, a fault, ...): the temporary files of unfinished outputs are removed and the tool
// ends by the signal as it would have, so its caller sees 128 + the signal's number (130, 143) as
// shells expect. An output file is only ever renamed into place whole.
struct sigaction g_before[NSIG]; // each signal's action before the tool's own

void endBySignal(int sig, siginfo_t* info, void*) {
    io::removePendingTempFiles();
    // Back to what was there before (the default, or a sanitizer's report). A fault of the tool's
    // own comes back when the instruction runs again; a signal sent is sent again.
    ::sigaction(sig, &g_before[sig], nullptr);
    if (info->si_code <= 0) ::raise(sig);
}

// The signals whose default action ends the process (SIGKILL and SIGSTOP cannot be caught).
std::vector<int> endingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        signals.push_back(sig);
    return signals;
}

void handleSignals() {
    // A closed reader is an error of the write (EPIPE), told apart from other failures, and a
    // file past the size limit (ulimit -f) one of its own (EFBIG): neither is a signal that ends
    // the tool before it can remove what it began and say what went wrong.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int sig : endingSignals()) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (::sigaction(sig, nullptr, &g_before[sig]) != 0 || g_before[sig].sa_handler == SIG_IGN)
            continue;
        struct sigaction sa = {};
        sa.sa_sigaction = endBySignal;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

// Standard error carries only the tool's own messages; the toolkit's notes (a missing runtime
// folder and the like) are dropped, its critical errors kept.
void quietToolkit(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) fail(text);
}

// The columns of the terminal on standard output; 0 when it is no terminal or says no width.
int terminalColumns() {
    if (!::isatty(STDOUT_FILENO)) return 0;
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 0;
}

// The width the options leave to the tool, settled before any picture: on a terminal, without
// -w and --settings, the terminal's width (as jp2a and chafa do; pipes and files keep the
// settings' width); the widest bound of --height; and the settings file checked once, with the
// full-width minimum of -w that needs it.
int settleWidth(cli::Options& o) {
    settings::Settings s;
    if (const auto [status, why] = loadSettings(o.settingsFile, s); status != kDone)
        return status == kBadUsage ? badUsage(why) : fail(why);
    const bool zenkaku = o.zenkaku.value_or(s.ZenFlg);
    const int least = zenkaku ? 2 : 1;
    if (o.width && command::widthValue(*o.width).value_or(0) < least)
        return badUsage(msg::tool::widthRange(zenkaku).toUtf8());
    const int columns = o.output.isEmpty() && o.outputDir.isEmpty() ? terminalColumns() : 0;
    const int fitted = std::clamp(columns, least, 999);
    if (o.maxLines > 0 && o.maxColumns == 0)
        o.maxColumns = o.width ? *command::widthValue(*o.width) : columns > 0 ? fitted : 999;
    else if (o.maxLines == 0 && !o.width && o.settingsFile.isEmpty() && columns > 0)
        o.width = QString::number(fitted);
    return kDone;
}

// Whether each character's colour is wanted: an HTML page unless --color never; terminal escapes
// with --color always, or with auto on standard output when it is a terminal that wants them.
void settleColors(cli::Options& o) {
    o.renderColors =
        !o.render.isEmpty() &&
        (o.color == cli::ColorWhen::Always ||
         (o.color == cli::ColorWhen::Auto && !o.settingsFile.isEmpty() &&
          settings::readColorText(settings::liveSettingPath(QFile::decodeName(o.settingsFile)))));
    if (o.format == cli::OutputFormat::Html) {
        o.utf8 = true;
        o.colors = o.color != cli::ColorWhen::Never;
        return;
    }
    const bool toStdout = o.output.isEmpty() && o.outputDir.isEmpty();
    o.colors =
        o.color == cli::ColorWhen::Always ||
        (o.color == cli::ColorWhen::Auto && toStdout &&
         text::terminalWantsColor(::isatty(STDOUT_FILENO), qgetenv("NO_COLOR"), qgetenv("TERM")));
    o.colorDepth = text::terminalColorDepth(qgetenv("COLORTERM"));
}

} // namespace

int main(int argc, char** argv) {
    const bool stdoutOpen = cli::holdStandardDescriptors();
    handleSignals();
    qInstallMessageHandler(quietToolkit);
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    msg::setLanguage(msg::languageOfLocale(msg::messagesLocale()));
    Outcome<cli::Options> parsed = cli::parseOptions(args);
    if (!parsed) return badUsage(parsed.message().text.toUtf8());
    cli::Options o = std::move(parsed).value();
    if (o.help) return cli::printOrFail(cli::usageText().toStdString(), stdoutOpen);
    if (o.version) return cli::printOrFail("zumbrel-convert " ZUMBREL_VERSION "\n", stdoutOpen);
    if (const int settled = settleWidth(o); settled != kDone) return settled;
    // Files get the Shift-JIS bytes the text view saves; standard output, terminal or pipe, the
    // locale's character set.
    if (!o.utf8) o.utf8 = o.output.isEmpty() && o.outputDir.isEmpty() && utf8Locale();
    settleColors(o);
    if (o.pictures.size() > 1 || !o.outputDir.isEmpty())
        return Batch(o, &argc, argv, stdoutOpen).run();
    return Tool{o, &argc, argv, stdoutOpen}.run();
}
