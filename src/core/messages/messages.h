// Every message text the program shows or prints, in one place, so a text is changed once and the
// windows and zumbrel-convert say the same. One literal style: u"..."_s.
#pragma once

#include "engine/outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace zumbrel::msg {

using namespace Qt::StringLiterals;

// The convert command: its check, the palette sort, the area and the text's size. Plain boxes
// unless a kind is given.
inline Message widthInvalid() {
    return {u"桁数の設定が不正です"_s};
}
inline Message widthTooLarge() {
    return {u"桁数は 999 以下でなければなりません"_s};
}
inline Message widthTooSmall(bool zenkaku) {
    return {zenkaku ? u"桁数は 2 以上でなければなりません"_s
                    : u"桁数は 1 以上でなければなりません"_s};
}
inline Message paletteMissing(bool zenkaku) {
    return {zenkaku ? u"全角文字パレットの設定が必要です"_s
                    : u"半角文字パレットの設定が必要です"_s};
}
// A character that does not belong in the palette checked; shown with the warning sign.
inline Message paletteStrayCharacter(bool zenkaku, const QString& ch) {
    return {(zenkaku ? u"全角文字パレットに半角文字\""_s : u"半角文字パレットに全角文字\""_s) + ch +
                u"\"が含まれています。"_s,
            MessageKind::Warning};
}
inline Message noChannel() {
    return {u"少なくとも R,G,B の何れかにチェックが必要です"_s};
}
// The darkness sort of a half-width palette that holds a full-width character.
inline Message sortFullWidth(const QString& ch) {
    return {u"全角文字\""_s + ch + u"\"が含まれています。"_s, MessageKind::Warning};
}
inline Message areaOutOfRange() {
    return {u"選択範囲が不正です"_s};
}
inline Message textTooLong() {
    return {u"メモリ不足のため、変換できません。"_s};
}

// A message that follows a name: a path, a file name, an option.
struct AfterName {
    QString text;
    QString operator()(const QString& name) const { return name + text; }
    // The tool names a file by the bytes it was given, which need not be valid text.
    QByteArray operator()(const QByteArray& name) const { return name + text.toUtf8(); }
};

// Text files of the text view; the path in front.
inline const AfterName fileMissing{u" ファイルは存在しません。"_s};
inline const AfterName binaryQuestion{u" はバイナリデータが含まれています。強行しますか？"_s};
inline const AfterName readFailed{u"の読み込みに失敗しました。"_s};
inline const AfterName overwriteQuestion{u" ファイルは既に存在します。\r\n上書きしますか？"_s};
inline const AfterName saveFailed{u"に保存できません。"_s};
inline const QString noPictureToSave = u"画像形式での保存はできません。"_s;
inline const QString noPictureToCopy = u"画像形式のコピーはできません"_s;
inline const QString previewOutOfMemory =
    u"メモリ不足のため、プレビュー表示できません。ただしテキストの保存は可能です。\r\n\r\n"
    u"※ フォントサイズを小さくすると表示できる場合があります。"_s;

// Picture files; the file name in front.
inline const AfterName pictureOutOfMemory{u" メモリ不足のため、読み込めません。"_s};
inline const AfterName pictureFormatUnsupported{u" ファイルの形式には対応しておりません。"_s};

// The file dialog's refusal of a name in a folder that is not there.
inline const AfterName folderMissing{u" フォルダは存在しません。"_s};

inline QString iniUnusable(const QString& path) {
    return u"設定ファイル "_s + path +
           u" を読み込めませんでした。既定の設定で起動します。"
           u"このファイルは変更せず、終了時に設定を保存しません。"_s;
}

// The window program started where no display could be opened: what was tried, and the tool
// that needs none.
inline QString displayNeeded(const QString& platform, const QString& display,
                             const QString& wayland) {
    QString tried;
    if (!platform.isEmpty()) tried += u"QT_QPA_PLATFORM="_s + platform + u", "_s;
    tried += display.isEmpty() ? u"DISPLAY is not set"_s : u"DISPLAY="_s + display;
    tried +=
        wayland.isEmpty() ? u", WAYLAND_DISPLAY is not set"_s : u", WAYLAND_DISPLAY="_s + wayland;
    return u"zumbrel: needs a display, and none could be opened ("_s + tried +
           u").\nTo convert pictures without a display, use zumbrel-convert, for example:\n"
           u"  zumbrel-convert -o picture.txt picture.jpg\n"
           u"(zumbrel-convert --help lists its options.)"_s;
}

// The main window.
inline const QString manualMissing = u"付属の Manual.txt を読んで下さい。"_s;
inline const QString stopConvertQuestion = u"ただいま変換作業中です。中断しますか？"_s;

// zumbrel-convert's own messages.
namespace tool {
inline QString prefixed(const QString& text) {
    return u"zumbrel-convert: "_s + text;
}
// The settings file named with --settings, by the bytes given.
inline QByteArray settingsUnreadable(const QByteArray& name) {
    return prefixed(u"cannot read the settings file "_s).toUtf8() + name;
}
inline const QString tryHelp = u"Try 'zumbrel-convert --help'."_s;
inline QByteArray outputFolderUnusable(const QByteArray& name, const QString& reason) {
    return prefixed(u"cannot use the folder "_s).toUtf8() + name + ": " + reason.toUtf8();
}
inline const QString notAFolder = u"not a folder"_s;
inline const QString otherUsersFolder = u"it belongs to another user"_s;
inline const QString otherUsersLink = u"a link of another user"_s;
inline const QString stdoutClosed = prefixed(u"standard output is closed"_s);
// The reason by its bytes, as the C library gives it.
inline QByteArray stdoutWriteFailed(const QByteArray& reason) {
    return prefixed(u"cannot write to standard output: "_s).toUtf8() + reason;
}
inline const QString closedReason = u"it is closed"_s;
// The pictures of a batch written so far, on a terminal.
inline QByteArray batchProgress(qsizetype written, qsizetype total) {
    return prefixed(u"%1/%2"_s.arg(written).arg(total)).toUtf8();
}

// The plugin that draws and reads the formats left to Qt: what was refused and why, after the
// picture it was needed for.
inline const QString reinstall = u"reinstall Zumbrel, or build it again"_s;
inline const QString keepPluginSafe =
    u"keep the program and its plugin where only you or root can change them"_s;
inline QString pluginRefused(const QString& path, const QString& why, const QString& advice) {
    return u"the plugin "_s + path + u" is not used: "_s + why + u" ("_s + advice + u')';
}
inline const QString pluginNotRegular = u"it is not a regular file"_s;
inline const QString pluginOthers = u"it belongs to another user"_s;
inline const QString pluginWritable = u"other users can write to it"_s;
inline QString pluginFolderOthers(const QString& folder) {
    return u"its folder "_s + folder + u" belongs to another user"_s;
}
inline QString pluginFolderWritable(const QString& folder) {
    return u"other users can write to its folder "_s + folder;
}
inline const QString pluginForeign = u"it was built for another version of zumbrel-convert"_s;
inline QString pluginMissing(const QString& name, const QStringList& folders) {
    return u"the plugin "_s + name + u" is in none of "_s + folders.join(u", "_s) + u" ("_s +
           reinstall + u')';
}
inline QString needsPluginToRead(const QString& why) {
    return u"cannot read this format: "_s + why;
}
inline QString needsPluginToDraw(const QString& why) {
    return u"cannot draw the text: "_s + why;
}

// A picture that was not converted: the path as given (its bytes), then why.
inline QByteArray pictureRefused(const QByteArray& path, const QString& reason) {
    return prefixed(QString()).toUtf8() + path + ": " + reason.toUtf8();
}
inline const QString noSuchFile = u"no such file"_s;
inline const QString permissionDenied = u"permission denied"_s;
inline const QString isFolder = u"is a folder"_s;
inline const QString notRegularFile = u"not a regular file"_s;
inline const QString emptyFile = u"empty"_s;
inline const QString damaged = u"damaged or cut"_s;
inline const QString unsupportedFormat = u"unsupported format"_s;
inline QString sideTooLarge(int limit) {
    return u"too large: a side of more than %1 pixels"_s.arg(limit);
}
inline QString memoryTooLarge(qint64 limitMiB) {
    return u"too large: it would need more than %1 MiB"_s.arg(limitMiB);
}
inline const QString outOfMemory = u"out of memory"_s;
inline const QString textTooLarge = u"the text would pass 1 GiB; a smaller width or an area fits"_s;

// A drawing refused for its size; the text is written all the same. needed: the bytes it would
// hold, -1 when no surface could hold it at all; held: what the picture holds beside it.
inline QByteArray tooLargeToDraw(const QByteArray& picture, const QByteArray& render, qint64 needed,
                                 qint64 held, qint64 limit) {
    constexpr qint64 kMiB = qint64(1) << 20;
    const QString why =
        needed < 0 ? u"no drawing surface can hold it"_s
                   : u"it would take %1 MiB beside the %2 MiB the picture holds, more than the "
                     u"%3 MiB a picture may use"_s.arg((needed + kMiB - 1) / kMiB)
                         .arg((held + kMiB - 1) / kMiB)
                         .arg(limit / kMiB);
    return pictureRefused(picture, u"too large to draw ("_s + why + u"); "_s) + render +
           " is not written, the text is; a smaller font size or width draws it";
}
// A file that could not be written, by its bytes, and why (the C library's reason, the file
// size limit told as such); the previous file stays as it was.
inline QByteArray writeFailed(const QByteArray& path, int error) {
    const QString why = error == EFBIG ? u"the file is too large (past the limit on file sizes, "
                                         u"ulimit -f)"_s
                                       : QString::fromLocal8Bit(std::strerror(error));
    return prefixed(QString()).toUtf8() + path + ": " +
           (u"cannot write it: "_s + why + u"; nothing was written"_s).toUtf8();
}

// Usage errors.
inline const QString channelsEmpty = u"--channels needs r, g, b or none"_s;
inline const QString channelsLetters = u"--channels takes the letters r, g, b, or none"_s;
inline const QString toneForm = u"--tone takes LO:HI, two whole numbers"_s;
inline const QString modeName = u"--mode takes tone, trace or mix"_s;
inline const QString areaForm = u"--area takes X1,Y1,X2,Y2, four whole numbers"_s;
inline const AfterName fileNameNeeded{u" needs a file name"_s};
inline const QString renderForm = u"--render takes a file name ending in .bmp or .png"_s;
inline const QString jobsRange = u"--jobs takes a whole number from 1 to 1024"_s;
inline const QString toneAndAutoTone = u"--tone and --auto-tone exclude each other"_s;
inline const QString noPicture = u"no picture given"_s;
inline const QString outputAndOutputDir = u"--output and --output-dir exclude each other"_s;
inline const QString outputOnePicture =
    u"--output takes one picture; use --output-dir for several"_s;
inline const QString renderSeveralNeedsDir = u"--render with several pictures needs --output-dir"_s;
inline const QString stdinHasNoName = u"standard input has no name to write in --output-dir"_s;
inline QString sameOutputName(const QString& name) {
    return u"two pictures would both be written to "_s + name;
}
// An output named onto an input, or two outputs onto one file: the options and names of both.
inline QString outputOverInput(const QString& option, const QString& name,
                               const QString& inputOption, const QString& input) {
    return option + u' ' + name + u" would overwrite "_s +
           (inputOption.isEmpty() ? u"the picture "_s : u"the settings file "_s) + input +
           u"; name another file"_s;
}
inline QString outputsMeet(const QString& option, const QString& name, const QString& otherOption,
                           const QString& other) {
    return option + u' ' + name + u" and "_s + otherOption + u' ' + other +
           u" name the same file; name another file for one of them"_s;
}
} // namespace tool

} // namespace zumbrel::msg
