// zumbrel-convert's program proper: converts a picture into text art from the command line, step
// for step as the main window's convert command does. The plain conversion needs Qt Core only: the
// picture is converted while it is decoded; Qt Gui is loaded only to draw text or for the formats
// left to Qt's readers.
#include "cli/gui_loader.h"
#include "cli/options.h"
#include "cli/picture_rows.h"
#include "cli/standard_streams.h"
#include "cli/text_output.h"
#include "dialogs/path_functions.h"
#include "engine/convert_check.h"
#include "engine/palette.h"
#include "engine/tone_auto.h"
#include "mainwindow/slider_model.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/decode/picture_decoder.h"
#include "settings/settings.h"
#include "textview/margin_removal.h"

#include <QFile>

#include <algorithm>
#include <string_view>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zumbrel;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int fail(const QByteArray& message) {
    const QByteArray line = message + '\n';
    if (!message.isEmpty())
        cli::writeAll(STDERR_FILENO, std::string_view(line.constData(), size_t(line.size())));
    return kFailed;
}
int fail(const QString& message) {
    return fail(message.toUtf8());
}

// The file name part of a path given as bytes, for the program's messages.
QByteArray fileName(const QByteArray& path) {
    if (path == "-") return path;
    return dialogs::FileNameGet(QFile::decodeName(path)).toUtf8();
}

// The main window's controls after SettingSet, then changed as the options say.
engine::ConvertControls controlsFor(const settings::Settings& s, const cli::Options& o) {
    engine::ConvertControls c;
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
    return c;
}

// Reads the settings file named by its bytes; a file that cannot be read is a mistake worth
// saying, since it was named on purpose. Only a regular file is read, never waited on.
bool readSettings(const QByteArray& path, settings::Settings& s) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) settings::IniRead(QStringLiteral("/proc/self/fd/%1").arg(fd), s);
    ::close(fd);
    return regular;
}

// Whether the first bytes can start a picture of a format the program reads (JPEG, PNG, BMP,
// GIF, icon or cursor).
bool mayStartPicture(QByteArrayView head) {
    using namespace std::string_view_literals;
    for (const std::string_view start :
         {"\xFF\xD8"sv, "\x89PNG"sv, "BM"sv, "GIF8"sv, "\0\0\1\0"sv, "\0\0\2\0"sv})
        if (head.startsWith(QByteArrayView(start.data(), qsizetype(start.size())))) return true;
    return false;
}

// Standard input read whole into bytes, within the decoders' memory limit. A stream that cannot
// be a picture is refused at its first bytes rather than read to the limit (/dev/zero).
platform::DecodeStatus readStandardInput(QByteArray& bytes) {
    bool headChecked = false;
    for (;;) {
        if (bytes.size() >= platform::kDecodeMemoryLimit) return platform::DecodeStatus::TooLarge;
        const qsizetype old = bytes.size();
        const qsizetype step =
            qMin<qsizetype>(qMax<qsizetype>(old, 1 << 16), platform::kDecodeMemoryLimit - old);
        bytes.resize(old + step);
        const ssize_t n = ::read(STDIN_FILENO, bytes.data() + old, size_t(step));
        bytes.resize(old + qMax<ssize_t>(n, 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return platform::DecodeStatus::NotPicture;
        if (n == 0) return platform::DecodeStatus::Done;
        if (!headChecked && bytes.size() >= 4) {
            headChecked = true;
            if (!mayStartPicture(bytes)) return platform::DecodeStatus::NotPicture;
        }
    }
}

// A picture in memory as a file Qt's readers can open by name.
int memoryFile(const QByteArray& bytes) {
    const int fd = ::memfd_create("zumbrel-picture", MFD_CLOEXEC);
    if (fd >= 0 && !cli::writeAll(fd, std::string_view(bytes.constData(), size_t(bytes.size())))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Tool {
    const cli::Options& o;
    int* argc;
    char** argv;
    bool stdoutOpen;

    cli::GuiServices* gui(QString* error) { return cli::guiServices(argc, argv, error); }

    int run();
    platform::DecodeStatus decode(cli::ConversionRows& rows, QString* error);
    int render(const QByteArray& converted, const settings::Settings& s,
               const cli::ConversionRows& rows);
};

// Decodes the picture into the rows; formats left to Qt's readers go through Qt Gui.
platform::DecodeStatus Tool::decode(cli::ConversionRows& rows, QString* error) {
    int fd = -1;
    platform::DecodeStatus status = platform::DecodeStatus::NotPicture;
    if (o.picture == "-") {
        QByteArray bytes;
        status = readStandardInput(bytes);
        if (status != platform::DecodeStatus::Done) return status;
        status = platform::decodePicture(QByteArrayView(bytes), rows);
        if (status == platform::DecodeStatus::OtherFormat) fd = memoryFile(bytes);
    } else {
        fd = platform::openPictureFile(o.picture);
        if (fd < 0) return platform::DecodeStatus::NotPicture;
        status = platform::decodePicture(fd, rows);
    }
    if (status == platform::DecodeStatus::OtherFormat) {
        cli::GuiServices* services = fd >= 0 ? gui(error) : nullptr;
        // By descriptor: the file read is the one opened, whatever its name's bytes.
        status = services ? services->decodeOther(QStringLiteral("/proc/self/fd/%1").arg(fd), rows)
                          : platform::DecodeStatus::NotPicture;
    }
    if (fd >= 0) ::close(fd);
    return status;
}

// Draws the text as the text view does and saves the picture: BMP for ".bmp", PNG for ".png".
int Tool::render(const QByteArray& converted, const settings::Settings& s,
                 const cli::ConversionRows& rows) {
    QString error;
    cli::GuiServices* services = gui(&error);
    if (!services) return fail(QStringLiteral("zumbrel-convert: ") + error);
    QString text = platform::fromCodePage(converted);
    if (o.trim) text = textview::MarginRemove(text);
    const cli::GuiServices::Rendering r =
        services->render(text, s, rows.area().data(), rows.areaSize().width(),
                         rows.areaSize().height(), o.render.right(4).toLower() == ".png");
    if (!r.message.isEmpty()) return fail(r.message);
    platform::FileWriter file(o.render);
    if (!file.open() || !file.write(r.file.constData(), r.file.size()) || !file.commit())
        return fail(o.render + QByteArray("に保存できません。"));
    return kDone;
}

int Tool::run() {
    settings::Settings s;
    if (!o.settingsFile.isEmpty() && !readSettings(o.settingsFile, s))
        return fail(QByteArray("zumbrel-convert: cannot read the settings file ") + o.settingsFile);
    // Start-up: the buttons go to the ends, then to the saved positions.
    mainwindow::SliderModel slider;
    slider.SliderInit();
    if (s.Low >= 0) {
        slider.moveTo(mainwindow::SliderModel::LowBtn, s.Low);
        slider.moveTo(mainwindow::SliderModel::HighBtn, s.High);
    }
    engine::ConvertControls controls = controlsFor(s, o);

    // Everything the convert command decides before it reads pixels is settled here; what it
    // refuses is reported after the picture has proved whole, in the command's order.
    cli::ConversionPlan plan;
    plan.area = o.area.value_or(engine::AreaSelection{});
    if (o.sortPalette) {
        QString error;
        cli::GuiServices* services = gui(&error);
        if (!services) return fail(QStringLiteral("zumbrel-convert: ") + error);
        QString& palette = controls.zenkaku ? controls.zenTable : controls.textTable;
        const engine::ToneSortResult sorted =
            engine::TextToneSort(palette, controls.zenkaku, [&](const QString& unit) {
                return services->darkness(s.FontName, s.FontSize, unit);
            });
        plan.sortWarning = sorted.warning;
        palette = sorted.palette;
    }
    plan.autoTone = o.autoTone;
    // The double-click copies the controls first; a width that is not a number stops that copy,
    // and the scan goes on with what was copied (the convert check then refuses).
    engine::settingsFromControls(controls, slider, s);
    const engine::CheckResult check = engine::ConvertCheck(controls);
    if (!check.ok) plan.checkMessage = check.message;
    engine::settingsFromControls(controls, slider, s);
    if (o.autoTone) {
        plan.toneChoice = [&slider, &s](int m0, int m1) {
            const engine::TonePositions pos = engine::ToneAutoPositions(
                {m0, m1}, slider.width(), slider.buttonWidth(mainwindow::SliderModel::LowBtn),
                slider.buttonWidth(mainwindow::SliderModel::HighBtn));
            s.Low = pos.Low;
            s.High = pos.High;
            engine::moveButtons(slider, pos);
            const mainwindow::ToneRange range = engine::sliderToneRange(slider);
            return std::pair(range.lo, range.hi);
        };
    }
    const mainwindow::ToneRange range =
        o.tone ? mainwindow::fixToneRange(o.tone->lo, o.tone->hi) : engine::sliderToneRange(slider);
    plan.params = engine::runParams(s, range.lo, range.hi);
    plan.keepArea = !o.render.isEmpty();

    const QByteArray palette =
        platform::toCodePage(plan.params.zenFlg ? plan.params.zenTable : plan.params.textTable);
    const bool ascii =
        std::all_of(palette.begin(), palette.end(), [](char c) { return uchar(c) < 0x80; });
    cli::TextOutput output(o, ascii, stdoutOpen);
    cli::ConversionRows rows(std::move(plan),
                             [&output](QByteArrayView line) { return output.addLine(line); });
    QString error;
    const platform::DecodeStatus status = decode(rows, &error);
    if (status != platform::DecodeStatus::Done) {
        if (!error.isEmpty()) return fail(QStringLiteral("zumbrel-convert: ") + error);
        if (rows.textTooLong()) return fail(QString::fromUtf16(engine::kOutOfMemory));
        return fail(platform::pictureRefusal(status, QString::fromUtf8(fileName(o.picture))));
    }
    const QString refusal = rows.finish();
    if (!refusal.isEmpty()) return fail(refusal);

    if (!o.render.isEmpty()) {
        if (const int r = render(output.text(), s, rows); r != kDone) return r;
    }
    if (!output.finish()) return fail(output.message());
    return kDone;
}

// Standard error carries only the tool's own messages; the toolkit's notes (a missing runtime
// folder and the like) are dropped, its critical errors kept.
void quietToolkit(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) fail(text);
}

} // namespace

// The program proper, loaded by zumbrel-convert's front once Qt is needed; the front has held the
// standard descriptors already.
extern "C" Q_DECL_EXPORT int zumbrel_convert_main(int argc, char** argv, bool stdoutOpen) {
    // A closed reader is an error of the write (EPIPE), told apart from other failures, not a
    // signal that ends the tool before it can finish a file or say what went wrong.
    std::signal(SIGPIPE, SIG_IGN);
    qInstallMessageHandler(quietToolkit);
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    const cli::ParseResult parsed = cli::parseOptions(args);
    if (!parsed.error.isEmpty()) {
        fail("zumbrel-convert: " + parsed.error.toUtf8() + "\nTry 'zumbrel-convert --help'.");
        return kBadUsage;
    }
    const cli::Options& o = parsed.options;
    if (o.help) return cli::printOrFail(cli::kUsage, stdoutOpen);
    if (o.version) return cli::printOrFail(cli::kVersionLine, stdoutOpen);
    return Tool{o, &argc, argv, stdoutOpen}.run();
}
