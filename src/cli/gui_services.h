// What zumbrel-convert needs of Qt Gui, in a plugin of its own that is loaded only when needed:
// drawing text (the rendering and the darkness sort) and the pictures left to Qt's readers.
#pragma once

#include "engine/cell_colors.h"
#include "engine/glyph_shapes.h"
#include "engine/outcome.h"
#include "gui_services_iid.h"
#include "platform/decode/picture_decoder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace zumbrel::settings {
struct Settings;
}

namespace zumbrel::cli {

class GuiServices {
public:
    virtual ~GuiServices() = default;

    // Starts Qt Gui for drawing text (argc and argv as main() got them): the first call, on the
    // main thread, before any drawing; later calls, from any thread, do nothing.
    virtual void startDrawing(int* argc, char** argv) = 0;

    // Darkness of one palette unit drawn in the view's font; any thread, once drawing started.
    virtual qint64 darkness(const QString& fontName, int fontSize, const QString& unit) = 0;

    // A text drawn in the view font of that name and size, as ink; nullopt when the font lacks
    // one of its characters. Any thread, once drawing started.
    virtual std::optional<engine::GlyphBitmap> glyph(const QString& fontName, int fontSize,
                                                     const QString& text) = 0;

    // Decodes the picture file at path with Qt's readers (GIF, ICO, compressed BMP, ...); any
    // thread, without starting Qt Gui.
    virtual platform::DecodeStatus decodeOther(const QString& path, platform::RowSink& sink) = 0;

    // How a rendering ended.
    struct Rendered {
        enum Status { Written, Empty, TooLarge, WriteFailed } status = Written;
        int error = 0; // WriteFailed: errno of the write
    };
    // The text drawn as the text view draws it, over the area that was converted (w x h pixels of
    // 4 bytes, top row first), written to the file at path: PNG for a name ending in ".png",
    // else BMP. take is asked for the bytes the drawing holds once the text is measured; an
    // answer of false refuses it (TooLarge, as a drawing no surface can hold). colors not empty:
    // each character in its cell's colour. Any thread, once drawing started.
    virtual Rendered render(const QString& text, const settings::Settings& s, const uchar* pixels,
                            int w, int h, const QByteArray& path,
                            const std::function<bool(qint64)>& take,
                            const engine::CellColors& colors) = 0;
};

} // namespace zumbrel::cli

// The plugin's interface id, made by the build from this header and those whose types it passes
// (src/cli/CMakeLists.txt): a plugin built against another form of the interface is refused.
Q_DECLARE_INTERFACE(zumbrel::cli::GuiServices, ZUMBREL_GUI_SERVICES_IID)
