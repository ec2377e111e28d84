// The Qt Gui plugin of zumbrel-convert, loaded on demand: see gui_services.h.
#include "cli/gui_services.h"
#include "platform/drawing_files.h"
#include "platform/fonts.h"
#include "platform/surface.h"
#include "platform/text_drawing.h"
#include "platform/text_renderer.h"
#include "settings/settings.h"

#include <QGuiApplication>
#include <QImage>

#include <cstring>
#include <map>
#include <mutex>

namespace zumbrel::cli {
namespace {

class QtGuiServices final : public QObject, public GuiServices {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUMBREL_GUI_SERVICES_IID)
    Q_INTERFACES(zumbrel::cli::GuiServices)

public:
    void startDrawing(int*, char** argv) override {
        std::call_once(m_started, [&] {
            // No window is ever shown: the offscreen platform draws whatever QT_QPA_PLATFORM and
            // DISPLAY say, so an ssh session or a closed X server cannot make the tool abort.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // Only the program's name: the tool's own arguments (pictures named "-platform" or
            // "-display") are no options of Qt's.
            static int argc = 1;
            static char* args[] = {argv[0], nullptr};
            // Kept to the end of the process: nothing of Qt Gui is torn down while exit runs.
            new QGuiApplication(argc, args);
            platform::installFontSubstitutions();
        });
    }

    qint64 darkness(const QString& fontName, int fontSize, const QString& unit) override {
        const std::lock_guard lock(m_fontsMutex);
        return platform::darknessOf(font(fontName, fontSize), unit);
    }

    std::optional<engine::GlyphBitmap> glyph(const QString& fontName, int fontSize,
                                             const QString& text) override {
        const std::lock_guard lock(m_fontsMutex);
        return platform::glyphBitmap(font(fontName, fontSize), text);
    }

    platform::DecodeStatus decodeOther(const QString& path, platform::RowSink& sink) override {
        const platform::PictureLoad load =
            platform::loadPicture(path, nullptr, [&sink](qint64 bytes) { sink.reserve(bytes); });
        if (!load) return load.status;
        const QImage& img = *load;
        if (!sink.start(img.width(), img.height())) return platform::DecodeStatus::TooLarge;
        const size_t rowBytes = size_t(img.width()) * 4;
        for (int y = 0; y < img.height(); ++y) {
            std::memcpy(sink.rowBuffer(y), img.constScanLine(y), rowBytes);
            sink.rowDone(y);
        }
        return platform::DecodeStatus::Done;
    }

    Rendered render(const QString& text, const settings::Settings& s, const uchar* pixels, int w,
                    int h, const QByteArray& path, const std::function<bool(qint64)>& take,
                    const engine::CellColors& colors) override {
        const QImage picData(pixels, w, h, qsizetype(w) * 4, QImage::Format_RGB32);
        const Outcome<QImage> image = platform::renderText(text, s, picData, take, colors);
        if (!image) return {Rendered::TooLarge};
        if (image->isNull()) return {Rendered::Empty};
        // Streamed to the file: beside the drawing, saving takes only a piece of the file.
        if (const int error = platform::writeDrawing(*image, path, path.toLower().endsWith(".png")))
            return {Rendered::WriteFailed, error};
        return {Rendered::Written};
    }

private:
    // The view font of that name and size, made once; m_fontsMutex held.
    const QFont& font(const QString& fontName, int fontSize) {
        auto it = m_fonts.find({fontName, fontSize});
        if (it == m_fonts.end())
            it = m_fonts
                     .emplace(std::pair(fontName, fontSize), platform::viewFont(fontName, fontSize))
                     .first;
        return it->second;
    }
    std::once_flag m_started;
    std::mutex m_fontsMutex;
    std::map<std::pair<QString, int>, QFont> m_fonts; // guarded by m_fontsMutex
};

} // namespace
} // namespace zumbrel::cli

#include "gui_plugin.moc"
