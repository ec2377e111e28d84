// The text view's file rules that need no window: binary test, save names, caption.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace zumbrel::text {

// Filters and titles of the view's open and save dialogs.
QString openFilter();
QString saveFilter();
QString openTitle();
QString saveTitle();

// True when a byte below 32 other than 8 to 13, 26 and 27 occurs.
bool looksBinary(QByteArrayView buf);

// The last four characters of path, lower-cased, are ext (".txt", ".bmp").
bool hasExtension(const QString& path, QStringView ext);

// A name ending in ".html" or ".htm", letter case ignored: saved as an HTML page.
bool isHtmlName(const QString& path);
// Filter pair preselected in the save dialog for the current text file: 1 txt, 2 bmp, 4 html,
// 3 other.
int saveFilterIndexFor(const QString& textPath);
// Name proposed by the save dialog: the text file, else the picture without extension, else
// "無題".
QString saveSuggestedName(const QString& textPath, const QString& picturePath);
// The chosen name with the extension its filter demands: ".bmp" for pair 2, ".html" for pair 4
// (".htm" kept), ".txt" otherwise.
QString withSaveExtension(const QString& path, int filterIndex);

// Clipboard text as the view keeps it: CR LF line breaks kept as they are, a lone LF (the line
// break of this platform's clipboard) made CR LF.
QString clipboardTextToView(const QString& text);

// "name - Text View" for the file at path.
QString fileCaption(const QString& path);
inline QString defaultCaption() {
    return QStringLiteral("Text View");
}

} // namespace zumbrel::text
