// zumbrel-convert: converts a picture into text art from the command line, step for step as the
// main window's convert command does.
#include "cli/options.h"
#include "dialogs/path_functions.h"
#include "engine/convert_check.h"
#include "engine/convert_command.h"
#include "engine/palette.h"
#include "mainwindow/slider_model.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/fonts.h"
#include "platform/surface.h"
#include "platform/text_drawing.h"
#include "settings/settings.h"
#include "textview/margin_removal.h"
#include "textview/text_file_rules.h"
#include "textview/text_renderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

using namespace zumbrel;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int fail(const QString& message) {
    std::fputs(qPrintable(message + u'\n'), stderr);
    return kFailed;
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

// The text as the text view would save it, or in UTF-8 with LF line breaks.
QByteArray outputBytes(const QByteArray& converted, const cli::Options& o) {
    QString text = platform::fromCodePage(converted);
    if (o.trim) text = textview::MarginRemove(text);
    if (!o.utf8) return platform::toCodePage(text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.toUtf8();
}

// Draws the text as the text view does and saves the picture: BMP for ".bmp", PNG for ".png".
int render(const QByteArray& converted, const cli::Options& o, const settings::Settings& s,
           const QImage& picData) {
    QString text = platform::fromCodePage(converted);
    if (o.trim) text = textview::MarginRemove(text);
    const std::optional<QImage> image = textview::renderText(text, s, picData);
    if (!image) return fail(textview::memoryMessage());
    if (image->isNull()) return fail(textview::msgNoPictureToSave());
    bool ok = false;
    if (o.render.endsWith(u".png", Qt::CaseInsensitive)) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ok = image->save(&buffer, "PNG") && platform::writeFileAtomically(o.render, png);
    } else {
        ok = platform::saveBmp(*image, o.render);
    }
    return ok ? kDone : fail(o.render + QStringLiteral("に保存できません。"));
}

int run(const cli::Options& o) {
    settings::Settings s;
    if (!o.settingsFile.isEmpty()) {
        // The program keeps its defaults without a settings file; a file named on purpose that
        // cannot be read is a mistake worth saying.
        const QFileInfo info(o.settingsFile);
        if (!info.isFile() || !info.isReadable())
            return fail(QStringLiteral("zumbrel-convert: cannot read the settings file %1")
                            .arg(o.settingsFile));
        settings::IniRead(o.settingsFile, s);
    }
    // Start-up: the buttons go to the ends, then to the saved positions.
    mainwindow::SliderModel slider;
    slider.SliderInit();
    if (s.Low >= 0) {
        slider.moveTo(mainwindow::SliderModel::LowBtn, s.Low);
        slider.moveTo(mainwindow::SliderModel::HighBtn, s.High);
    }
    engine::ConvertControls controls = controlsFor(s, o);

    const platform::PictureLoad picture = platform::loadPicture(o.picture);
    if (!picture)
        return fail(platform::pictureRefusal(picture.status, dialogs::FileNameGet(o.picture)));
    const engine::AreaSelection area = o.area.value_or(engine::AreaSelection{});

    if (o.sortPalette) {
        const QFont font = platform::viewFont(s.FontName, s.FontSize);
        QString& palette = controls.zenkaku ? controls.zenTable : controls.textTable;
        const engine::ToneSortResult sorted =
            engine::TextToneSort(palette, controls.zenkaku, [&font](const QString& unit) {
                return platform::darknessOf(font, unit);
            });
        if (!sorted.warning.isEmpty()) return fail(sorted.warning);
        palette = sorted.palette;
    }
    if (o.autoTone) {
        // The double-click copies the controls first; a width that is not a number stops that
        // copy, and the scan goes on with what was copied (the convert check then refuses).
        engine::settingsFromControls(controls, slider, s);
        const QString message = engine::ToneAuto(*picture, area, s, slider);
        if (!message.isEmpty()) return fail(message);
    }

    const engine::CheckResult check = engine::ConvertCheck(controls);
    if (!check.ok) return fail(check.message);
    engine::settingsFromControls(controls, slider, s);
    const mainwindow::ToneRange range =
        o.tone ? mainwindow::fixToneRange(o.tone->lo, o.tone->hi) : engine::sliderToneRange(slider);
    const engine::ConvertOutcome outcome = engine::convertPicture(*picture, area, s, range);
    if (!outcome.text) return fail(outcome.message);

    if (!o.render.isEmpty()) {
        if (const int r = render(*outcome.text, o, s, outcome.picData); r != kDone) return r;
    }
    const QByteArray bytes = outputBytes(*outcome.text, o);
    if (!o.output.isEmpty()) {
        if (!platform::writeFileAtomically(o.output, bytes))
            return fail(o.output + QStringLiteral("に保存できません。"));
        return kDone;
    }
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        return fail(QStringLiteral("zumbrel-convert: cannot write to standard output"));
    return kDone;
}

// Standard error carries only the tool's own messages; the toolkit's notes (a missing runtime
// folder and the like) are dropped, its critical errors kept.
void quietToolkit(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fputs(qPrintable(text + u'\n'), stderr);
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietToolkit);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const cli::ParseResult parsed = cli::parseOptions(args);
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "zumbrel-convert: %s\nTry 'zumbrel-convert --help'.\n",
                     qPrintable(parsed.error));
        return kBadUsage;
    }
    const cli::Options& o = parsed.options;
    if (o.help) {
        std::fputs(qPrintable(cli::usageText()), stdout);
        return kDone;
    }
    if (o.version) {
        std::printf("zumbrel-convert %s\n", ZUMBREL_VERSION);
        return kDone;
    }
    // Measuring the palette's darkness and rendering draw text, which needs the GUI classes;
    // nothing else does. No window is ever shown, so the offscreen platform serves unless one is
    // asked for: a stale DISPLAY must not make the tool abort.
    std::unique_ptr<QCoreApplication> app;
    if (o.sortPalette || !o.render.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        platform::installFontSubstitutions();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return run(o);
}
