/*
 * Pure string and byte rules for the text view's files: dialog filters and titles, a test for
 * binary content, the save dialog's preselected filter pair and proposed name, extension
 * completion, clipboard line breaks and the window caption. saveFilterIndexFor and
 * withSaveExtension number the filter pairs by their place in saveFilter, so the three must change
 * together. hasExtension compares only the last four characters, so isHtmlName handles the
 * five-character ".html" on its own.
 */
#include "text/text_file_rules.h"

#include "text/path_functions.h"

namespace zumbrel::text {

QString openFilter() {
    return QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(txt)|*.txt|全てのﾌｧｲﾙ(*.*)|*.*");
}
QString saveFilter() {
    // The page comes after the classic three, which keep their places.
    return QString::fromUtf8(
        "ﾃｷｽﾄﾌｧｲﾙ(txt)|*.txt|画像ﾌｧｲﾙ(bmp)|*.bmp|全てのﾌｧｲﾙ(*.*)|*.*|HTMLﾌｧｲﾙ(html)|*.html");
}
QString openTitle() {
    return QString::fromUtf8("入力ﾌｧｲﾙの選択");
}
QString saveTitle() {
    return QString::fromUtf8("出力ﾌｧｲﾙの選択");
}

bool looksBinary(QByteArrayView buf) {
    for (const char c : buf) {
        const auto b = quint8(c);
        // Any byte of 32 or more passes, so multi-byte text never counts as binary; a single byte
        // such as 0 or 7 makes the whole buffer binary.
        if (b >= 32) continue;
        if ((b >= 8 && b <= 13) || b == 26 || b == 27) continue;
        return true;
    }
    return false;
}

bool hasExtension(const QString& path, QStringView ext) {
    // Only the last four characters are compared, so a five-character extension can never match,
    // and a name shorter than four is compared whole.
    return path.right(4).toLower() == ext;
}

bool isHtmlName(const QString& path) {
    return path.endsWith(u".html", Qt::CaseInsensitive) ||
           path.endsWith(u".htm", Qt::CaseInsensitive);
}

int saveFilterIndexFor(const QString& textPath) {
    if (hasExtension(textPath, u".txt")) return 1;
    if (hasExtension(textPath, u".bmp")) return 2;
    // Both ".htm" and ".html" select pair 4; anything not matched falls to pair 3.
    if (isHtmlName(textPath)) return 4;
    return 3;
}

QString saveSuggestedName(const QString& textPath, const QString& picturePath) {
    if (!textPath.isEmpty()) return textPath;
    if (!picturePath.isEmpty()) return text::withoutExtension(picturePath);
    return QString::fromUtf8("無題");
}

QString withSaveExtension(const QString& path, int filterIndex) {
    if (filterIndex == 4) return isHtmlName(path) ? path : path + QStringLiteral(".html");
    const QStringView ext = filterIndex == 2 ? u".bmp" : u".txt";
    return hasExtension(path, ext) ? path : path + ext.toString();
}

QString clipboardTextToView(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An LF that already follows a CR is left alone: "a\r\nb" stays as it is while "a\nb"
        // becomes "a\r\nb". An LF at index 0 always gets a CR.
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.append(u'\r');
        out.append(text[i]);
    }
    return out;
}

QString fileCaption(const QString& path) {
    return text::fileNamePart(path) + QStringLiteral(" - Text View");
}

} // namespace zumbrel::text
