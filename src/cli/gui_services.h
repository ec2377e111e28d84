// What zumbrel-convert needs of Qt Gui, in a plugin of its own that is loaded only when needed:
// drawing text (the rendering and the darkness sort) and the pictures left to Qt's readers.
#pragma once

#include "engine/glyph_shapes.h"
#include "engine/outcome.h"
#include "platform/decode/picture_decoder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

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

    // The text drawn as the text view draws it, over the area that was converted (w x h pixels of
    // 4 bytes, top row first), as the bytes of a PNG or BMP file; or the message why not. Any
    // thread, once drawing started.
    virtual Outcome<QByteArray> render(const QString& text, const settings::Settings& s,
                                       const uchar* pixels, int w, int h, bool png) = 0;
};

} // namespace zumbrel::cli

// The plugin's interface id, made by the build from this header and those whose types it passes
// (src/cli/CMakeLists.txt): a plugin built against another form of the interface is refused.
#ifndef ZUMBREL_GUI_SERVICES_IID
#error "ZUMBREL_GUI_SERVICES_IID comes from the build"
#endif
Q_DECLARE_INTERFACE(zumbrel::cli::GuiServices, ZUMBREL_GUI_SERVICES_IID)
