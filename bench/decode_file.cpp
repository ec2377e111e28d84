// Loads one picture file as the window does and exits, for timing with
// bench/compare_decode.sh: "window" is the window's loader (the whole shown picture), "qt" Qt's
// reader and a conversion to RGB32 as the window read pictures before, "app" the start-up of Qt
// Gui alone, which both include.
#include "platform/surface.h"

#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: decode_file window|qt|app FILE\n");
        return 2;
    }
    const char* mode = argv[1];
    QGuiApplication app(argc, argv);
    if (std::strcmp(mode, "app") == 0) return 0;
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(mode, "window") == 0) return zumbrel::platform::loadPicture(path) ? 0 : 1;
    QImage img;
    if (!QImageReader(path).read(&img)) return 1;
    return img.convertToFormat(QImage::Format_RGB32).isNull() ? 1 : 0;
}
