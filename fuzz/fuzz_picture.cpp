// Picture loading on arbitrary files: a result is either refused or a whole, readable picture.
#include "fuzz_support.h"
#include "platform/surface.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

// Runs once before any input: the offscreen platform lets the Gui application start without a
// display, and being static it lives across every input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder for the whole run; each input overwrites the same file there, since loadPicture
    // takes a path.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    const auto img = zumbrel::platform::loadPicture(path);
    if (img) {
        // A loaded picture must be non-null and at most 32767 pixels on each side.
        if (img->isNull() || img->width() > 32767 || img->height() > 32767) std::abort();
        const auto block = zumbrel::platform::readPixelBlock(*img);
        // The block holds exactly H rows of S bytes.
        if (block.bytes.size() != block.S * block.H) std::abort();
    }
    return 0;
}
