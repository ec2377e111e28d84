// Splitting paths into folder, file name and extension.
#pragma once

#include <QString>

namespace zumbrel::text {

// Which characters separate folders: POSIX "/", or Windows "\" with ":" after a drive.
enum class PathStyle { Posix, Windows };

#ifdef Q_OS_WIN
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// The file name part: everything after the last separator; "" for a path ending in one.
QString fileNamePart(const QString& path, PathStyle style = kNativePathStyle);
// The folder part, without its final separator except for a root folder.
QString folderPart(const QString& path, PathStyle style = kNativePathStyle);
// The path without the extension of its file name part.
QString withoutExtension(const QString& path, PathStyle style = kNativePathStyle);

} // namespace zumbrel::text
