// Writing a drawing as a BMP or PNG file, streamed to the file: no copy of the picture is made.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zumbrel::platform {

// Writes the picture as a 24-bit BMP file (the bytes Qt's writer gives) or a PNG file, atomically,
// the file named by its bytes; a row or a piece of the file is all it takes beside the picture.
// 0 when written, else errno of the failure (EFBIG past the file size limit); the previous file
// then stays as it was.
int writeDrawing(const QImage& picture, const QByteArray& nativePath, bool png);

// The same as a BMP file named as the window names files. False when it cannot be written.
bool saveBmp(const QImage& picture, const QString& path);

} // namespace zumbrel::platform
