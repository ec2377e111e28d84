/*
 * Each function scans the path back from its end to the last separator: "/" in POSIX style, "\" or
 * a drive's ":" in Windows style. A path with no separator is all file name, and its folder part
 * is "".
 */
#include "text/path_functions.h"

namespace zumbrel::text {
namespace {

bool isSeparator(QChar c, PathStyle style) {
    return style == PathStyle::Windows ? (c == u'\\' || c == u':') : c == u'/';
}

} // namespace

QString fileNamePart(const QString& path, PathStyle style) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i], style)) return path.mid(i + 1);
    return path;
}

QString folderPart(const QString& path, PathStyle style) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (style == PathStyle::Windows) {
            if (c == u'\\') {
                // The root folder keeps its separator: "C:\" and a lone leading "\".
                const bool root = (i > 0 && path[i - 1] == u':') || i == 0;
                return path.left(root ? i + 1 : i);
            }
            // After a drive letter the colon stays, so "C:x" gives "C:".
            if (c == u':') return path.left(i + 1);
        } else if (c == u'/') {
            return path.left(i == 0 ? 1 : i);
        }
    }
    return {};
}

QString withoutExtension(const QString& path, PathStyle style) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == u'.') return path.left(i);
        // A dot before the last separator belongs to a folder, so "a.b/c" comes back whole.
        if (isSeparator(path[i], style)) return path;
    }
    return path;
}

} // namespace zumbrel::text
