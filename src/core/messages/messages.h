// Every message text the program shows or prints, in one place, so a text is changed once and the
// windows and zumbrel-convert say the same. One literal style: u"..."_s.
#pragma once

#include "engine/outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zumbrel::msg {

using namespace Qt::StringLiterals;

// The language messages are given in. The windows always speak Japanese; zumbrel-convert follows
// the locale (languageOfLocale) and is set once at its start, before any thread.
enum class Language { Japanese, English };
inline std::atomic<Language> currentLanguage{Language::Japanese};
inline void setLanguage(Language language) {
    currentLanguage = language;
}
// Japanese for a locale named ja or ja_*, English for any other (C, POSIX, en_US.UTF-8, ...).
inline Language languageOfLocale(QByteArrayView name) {
    return name == "ja" || name.startsWith("ja_") || name.startsWith("ja.") ? Language::Japanese
                                                                            : Language::English;
}
// The locale that names the messages' language, as the C library picks it: LC_ALL, then
// LC_MESSAGES, then LANG; "C" when none is set.
inline QByteArray messagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}
// The text in the current language.
inline QString pick(const QString& japanese, const QString& english) {
    return currentLanguage == Language::English ? english : japanese;
}

// A fixed message in both languages, read in the current one.
struct Text {
    QString japanese, english;
    operator QString() const { return pick(japanese, english); }
    QByteArray toUtf8() const { return QString(*this).toUtf8(); }
};
// A message in both languages about one name (an option, a file), which takes the place of %1.
struct WithName {
    QString japanese, english;
    QString operator()(const QString& name) const { return pick(japanese, english).arg(name); }
};

// The convert command: its check, the palette sort, the area and the text's size. Plain boxes
// unless a kind is given.
inline Message widthInvalid() {
    return {pick(u"桁数の設定が不正です"_s, u"the width is not a number"_s)};
}
inline Message widthTooLarge() {
    return {pick(u"桁数は 999 以下でなければなりません"_s, u"the width must be 999 or less"_s)};
}
inline Message widthTooSmall(bool zenkaku) {
    return {zenkaku
                ? pick(u"桁数は 2 以上でなければなりません"_s, u"the width must be 2 or more"_s)
                : pick(u"桁数は 1 以上でなければなりません"_s, u"the width must be 1 or more"_s)};
}
inline Message paletteMissing(bool zenkaku) {
    return {
        zenkaku
            ? pick(u"全角文字パレットの設定が必要です"_s, u"the full-width palette is empty"_s)
            : pick(u"半角文字パレットの設定が必要です"_s, u"the half-width palette is empty"_s)};
}
// A character that does not belong in the palette checked; shown with the warning sign.
inline Message paletteStrayCharacter(bool zenkaku, const QString& ch) {
    const QString japanese =
        (zenkaku ? u"全角文字パレットに半角文字\""_s : u"半角文字パレットに全角文字\""_s) + ch +
        u"\"が含まれています。"_s;
    const QString english =
        (zenkaku ? u"the full-width palette holds the half-width character \""_s
                 : u"the half-width palette holds the full-width character \""_s) +
        ch + u'"';
    return {pick(japanese, english), MessageKind::Warning};
}
inline Message noChannel() {
    return {pick(u"少なくとも R,G,B の何れかにチェックが必要です"_s,
                 u"at least one of the channels R, G, B must count"_s)};
}
// The darkness sort of a half-width palette that holds a full-width character.
inline Message sortFullWidth(const QString& ch) {
    return {pick(u"全角文字\""_s + ch + u"\"が含まれています。"_s,
                 u"the palette holds the full-width character \""_s + ch + u'"'),
            MessageKind::Warning};
}
inline Message areaOutOfRange() {
    return {pick(u"選択範囲が不正です"_s, u"the area holds no pixel of the picture"_s)};
}
inline Message textTooLong() {
    return {pick(u"メモリ不足のため、変換できません。"_s,
                 u"not enough memory to convert: the text would pass 1 GiB"_s)};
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
inline const Text noPictureToSave{u"画像形式での保存はできません。"_s,
                                  u"there is no picture to save"_s};
inline const QString noPictureToCopy = u"画像形式のコピーはできません"_s;
inline const Text previewOutOfMemory{
    u"メモリ不足のため、プレビュー表示できません。ただしテキストの保存は可能です。\r\n\r\n"
    u"※ フォントサイズを小さくすると表示できる場合があります。"_s,
    u"not enough memory to draw the text (a smaller font may fit)"_s};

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
// The manual found nowhere: every place looked at, so the user can put it there or find it.
inline QString manualNotFound(const QStringList& places) {
    return manualMissing + u"\n次の場所にありません:\n"_s + places.join(u'\n');
}
// The manual is there but cannot be read (not a regular file, no permission, too large).
inline QString manualUnreadable(const QString& path) {
    return path + u" を読めません。"_s;
}
inline const QString stopConvertQuestion = u"ただいま変換作業中です。中断しますか？"_s;

// zumbrel-convert's own messages: every line it prints starts with its name.
namespace tool {
inline const QString programName = u"zumbrel-convert"_s;
inline QString prefixed(const QString& text) {
    return programName + u": "_s + text;
}
// A message as printed: the program's name in front unless the message already starts with it.
inline QByteArray named(const QByteArray& message) {
    const QByteArray prefix = programName.toUtf8() + ": ";
    return message.isEmpty() || message.startsWith(prefix) ? message : prefix + message;
}
// A message about a name given as bytes (a file name need not be valid text): the Japanese and
// English texts hold %1 where the name goes, and the reason (if any) follows after ": ".
inline QByteArray aboutName(const QString& japanese, const QString& english, const QByteArray& name,
                            const QString& reason = {}) {
    const QStringList parts = pick(japanese, english).split(u"%1"_s);
    QByteArray text = parts.value(0).toUtf8() + name + parts.value(1).toUtf8();
    if (!reason.isEmpty()) text += ": " + reason.toUtf8();
    return prefixed(QString()).toUtf8() + text;
}
// The settings file named with --settings, by the bytes given.
inline QByteArray settingsUnreadable(const QByteArray& name) {
    return aboutName(u"設定ファイル %1 を読み込めません"_s, u"cannot read the settings file %1"_s,
                     name);
}
inline QByteArray notSettingsFile(const QByteArray& name) {
    return aboutName(u"%1 は設定ファイル (Zumbrel.ini) ではありません"_s,
                     u"%1 is not a settings file (Zumbrel.ini)"_s, name);
}
inline const Text tryHelp{u"使い方は 'zumbrel-convert --help' で表示されます。"_s,
                          u"Try 'zumbrel-convert --help'."_s};
inline QByteArray outputFolderUnusable(const QByteArray& name, const QString& reason) {
    return aboutName(u"フォルダ %1 を使えません"_s, u"cannot use the folder %1"_s, name, reason);
}
inline const Text notAFolder{u"フォルダではありません"_s, u"not a folder"_s};
inline const Text otherUsersFolder{u"他のユーザーのフォルダです"_s,
                                   u"it belongs to another user"_s};
inline const Text otherUsersLink{u"他のユーザーのリンクです"_s, u"a link of another user"_s};
inline const Text stdoutClosed{prefixed(u"標準出力が閉じています"_s),
                               prefixed(u"standard output is closed"_s)};
// The reason by its bytes, as the C library gives it.
inline QByteArray stdoutWriteFailed(const QByteArray& reason) {
    return prefixed(pick(u"標準出力に書き込めません: "_s, u"cannot write to standard output: "_s))
               .toUtf8() +
           reason;
}
inline const Text closedReason{u"閉じています"_s, u"it is closed"_s};
// The pictures of a batch written so far, on a terminal.
inline QByteArray batchProgress(qsizetype written, qsizetype total) {
    return prefixed(u"%1/%2"_s.arg(written).arg(total)).toUtf8();
}

// The plugin that draws and reads the formats left to Qt: what was refused and why, after the
// picture it was needed for.
inline const Text reinstall{u"Zumbrel を入れ直すか、もう一度ビルドしてください"_s,
                            u"reinstall Zumbrel, or build it again"_s};
inline const Text keepPluginSafe{
    u"プログラムとプラグインは、自分か root だけが変更できる場所に置いてください"_s,
    u"keep the program and its plugin where only you or root can change them"_s};
inline QString pluginRefused(const QString& path, const QString& why, const QString& advice) {
    return pick(u"プラグイン %1 は使いません: %2 (%3)"_s, u"the plugin %1 is not used: %2 (%3)"_s)
        .arg(path, why, advice);
}
inline const Text pluginNotRegular{u"通常のファイルではありません"_s,
                                   u"it is not a regular file"_s};
inline const Text pluginOthers{u"他のユーザーのものです"_s, u"it belongs to another user"_s};
inline const Text pluginWritable{u"他のユーザーが書き込めます"_s, u"other users can write to it"_s};
inline const WithName pluginFolderOthers{u"フォルダ %1 が他のユーザーのものです"_s,
                                         u"its folder %1 belongs to another user"_s};
inline const WithName pluginFolderWritable{u"フォルダ %1 に他のユーザーが書き込めます"_s,
                                           u"other users can write to its folder %1"_s};
inline const Text pluginForeign{u"別の版の zumbrel-convert のためにビルドされたものです"_s,
                                u"it was built for another version of zumbrel-convert"_s};
inline QString pluginMissing(const QString& name, const QStringList& folders) {
    return pick(u"プラグイン %1 が %2 のどこにもありません (%3)"_s,
                u"the plugin %1 is in none of %2 (%3)"_s)
        .arg(name, folders.join(u", "_s), QString(reinstall));
}
inline const WithName needsPluginToRead{u"この形式は読めません: %1"_s,
                                        u"cannot read this format: %1"_s};
inline const WithName needsPluginToDraw{u"文字を描けません: %1"_s, u"cannot draw the text: %1"_s};

// A picture that was not converted: the path as given (its bytes), then why.
inline QByteArray pictureRefused(const QByteArray& path, const QString& reason) {
    return prefixed(QString()).toUtf8() + path + ": " + reason.toUtf8();
}
inline const Text noSuchFile{u"ファイルがありません"_s, u"no such file"_s};
inline const Text permissionDenied{u"読む権限がありません"_s, u"permission denied"_s};
inline const Text isFolder{u"フォルダです"_s, u"is a folder"_s};
inline const Text notRegularFile{u"通常のファイルではありません"_s, u"not a regular file"_s};
inline const Text emptyFile{u"空のファイルです"_s, u"empty"_s};
inline const Text damaged{u"壊れているか途中で切れています"_s, u"damaged or cut"_s};
inline const Text unsupportedFormat{u"対応していない形式です"_s, u"unsupported format"_s};
inline QString sideTooLarge(int limit) {
    return pick(u"大きすぎます: 一辺が %1 ピクセルを超えています"_s,
                u"too large: a side of more than %1 pixels"_s)
        .arg(limit);
}
inline QString memoryTooLarge(qint64 limitMiB) {
    return pick(u"大きすぎます: %1 MiB を超えるメモリが要ります"_s,
                u"too large: it would need more than %1 MiB"_s)
        .arg(limitMiB);
}
inline const Text outOfMemory{u"メモリが足りません"_s, u"out of memory"_s};
inline const Text textTooLarge{
    u"文字が 1 GiB を超えます。桁数を小さくするか範囲を選ぶと収まります"_s,
    u"the text would pass 1 GiB; a smaller width or an area fits"_s};

// A drawing refused for its size; the text is written all the same. needed: the bytes it would
// hold, -1 when no surface could hold it at all; held: what the picture holds beside it.
inline QByteArray tooLargeToDraw(const QByteArray& picture, const QByteArray& render, qint64 needed,
                                 qint64 held, qint64 limit) {
    constexpr qint64 kMiB = qint64(1) << 20;
    const QString why =
        needed < 0
            ? pick(u"描ける面がありません"_s, u"no drawing surface can hold it"_s)
            : pick(u"画像の %2 MiB に加えて %1 MiB が要り、一枚の画像に使える %3 MiB を超えます"_s,
                   u"it would take %1 MiB beside the %2 MiB the picture holds, more than the "
                   u"%3 MiB a picture may use"_s)
                  .arg((needed + kMiB - 1) / kMiB)
                  .arg((held + kMiB - 1) / kMiB)
                  .arg(limit / kMiB);
    const QStringList parts =
        pick(u"大きすぎて描けません (%1)。%2 は書かず、文字は書きました。フォントサイズか桁数を"
             u"小さくすると描けます"_s,
             u"too large to draw (%1); %2 is not written, the text is; a smaller font size or "
             u"width draws it"_s)
            .arg(why)
            .split(u"%2"_s);
    return pictureRefused(picture, parts.value(0)) + render + parts.value(1).toUtf8();
}
// A file that could not be written, by its bytes, and why (the C library's reason, the file
// size limit told as such); the previous file stays as it was.
inline QByteArray writeFailed(const QByteArray& path, int error) {
    const QString why =
        error == EFBIG
            ? pick(u"ファイルが大きすぎます (ファイルサイズの上限 ulimit -f を超えます)"_s,
                   u"the file is too large (past the limit on file sizes, ulimit -f)"_s)
            : QString::fromLocal8Bit(std::strerror(error));
    return prefixed(QString()).toUtf8() + path + ": " +
           pick(u"書き込めません: %1。何も書いていません"_s,
                u"cannot write it: %1; nothing was written"_s)
               .arg(why)
               .toUtf8();
}

// Usage errors: what was wrong, and what is allowed.
inline const WithName unknownOption{u"%1 というオプションはありません"_s, u"unknown option %1"_s};
// An unknown option that may be meant as a file whose name starts with a dash.
inline const WithName unknownOptionOrFile{
    u"%1 というオプションはありません (その名前のファイルなら -- か ./%1 を使います)"_s,
    u"unknown option %1 (for a file of that name, use -- or ./%1)"_s};
inline const WithName valueNeeded{u"%1 には値が要ります"_s, u"%1 needs a value"_s};
inline const WithName noValueTaken{u"%1 は値をとりません"_s, u"%1 takes no value"_s};
inline const Text channelsLetters{u"--channels には r, g, b の文字を一つ以上指定します"_s,
                                  u"--channels takes one or more of the letters r, g, b"_s};
inline const Text toneForm{
    u"--tone には LO:HI を、0 から 255 までの整数で LO を HI より小さく指定します"_s,
    u"--tone takes LO:HI, whole numbers from 0 to 255 with LO below HI"_s};
inline const Text modeName{u"--mode には tone, trace, mix のどれかを指定します"_s,
                           u"--mode takes tone, trace or mix"_s};
inline const Text colorWhen{u"--color には auto, always, never のどれかを指定します"_s,
                            u"--color takes auto, always or never"_s};
inline const Text formatName{u"--format には text か html を指定します"_s,
                             u"--format takes text or html"_s};
inline const Text htmlIsUtf8{u"--format html のページは UTF-8 です。--sjis は指定できません"_s,
                             u"--format html writes a UTF-8 page; --sjis does not apply"_s};
inline const Text htmlSeveralNeedsDir{u"複数の画像の --format html には --output-dir が要ります"_s,
                                      u"--format html with several pictures needs --output-dir"_s};
inline const Text areaForm{u"--area には X1,Y1,X2,Y2 を 4 つの整数で指定します"_s,
                           u"--area takes X1,Y1,X2,Y2, four whole numbers"_s};
// An area that holds no pixel of a W x H picture.
inline QString areaOutside(int width, int height) {
    return pick(
               u"--area が画像の外です (画像は %1 x %2 ピクセル: X は 0 から %3、Y は 0 から %4)"_s,
               u"--area lies outside the picture (%1 x %2 pixels: X from 0 to %3, Y from 0 "
               u"to %4)"_s)
        .arg(width)
        .arg(height)
        .arg(width - 1)
        .arg(height - 1);
}
inline const WithName fileNameNeeded{u"%1 にはファイル名が要ります"_s, u"%1 needs a file name"_s};
inline QString widthRange(bool zenkaku) {
    return zenkaku ? pick(u"-w/--width には全角では 2 から 999 までの桁数を指定します"_s,
                          u"-w/--width takes a number of columns from 2 to 999 with --zenkaku"_s)
                   : pick(u"-w/--width には 1 から 999 までの桁数を指定します"_s,
                          u"-w/--width takes a number of columns from 1 to 999"_s);
}
// An output named onto an input, or two outputs onto one file: the options and names of both.
inline QString outputOverInput(const QString& option, const QString& name,
                               const QString& inputOption, const QString& input) {
    const bool picture = inputOption.isEmpty();
    return pick(picture
                    ? u"%1 %2 は画像 %3 を上書きします。別のファイルを指定してください"_s
                    : u"%1 %2 は設定ファイル %3 を上書きします。別のファイルを指定してください"_s,
                picture ? u"%1 %2 would overwrite the picture %3; name another file"_s
                        : u"%1 %2 would overwrite the settings file %3; name another file"_s)
        .arg(option, name, input);
}
inline QString outputsMeet(const QString& option, const QString& name, const QString& otherOption,
                           const QString& other) {
    return pick(u"%1 %2 と %3 %4 は同じファイルです。どちらかに別のファイルを指定してください"_s,
                u"%1 %2 and %3 %4 name the same file; name another file for one of them"_s)
        .arg(option, name, otherOption, other);
}
inline const Text heightRange{u"--height には 1 から 32767 までの行数を指定します"_s,
                              u"--height takes a number of lines from 1 to 32767"_s};
inline const Text sizeForm{
    u"--size には WxH を、W は 1 から 999 までの桁数、H は 1 から 32767 までの行数で指定します"_s,
    u"--size takes WxH: W columns from 1 to 999, H lines from 1 to 32767"_s};
inline const Text sizeExcludes{u"--size は -w/--width とも --height とも同時に指定できません"_s,
                               u"--size excludes -w/--width and --height"_s};
inline const WithName paletteEmpty{u"%1 には文字が一つ以上要ります"_s,
                                   u"%1 needs at least one character"_s};
// A palette character that code page 932 (Shift-JIS) cannot hold: it would print as "?".
inline QString paletteOutsideCodePage(const QString& option, const QString& ch) {
    const QString code = u"U+%1"_s.arg(ch.toUcs4().value(0), 4, 16, QChar(u'0')).toUpper();
    return pick(u"%1 の文字 \"%2\" (%3) は Shift-JIS (コードページ 932) にありません"_s,
                u"%1: the character \"%2\" (%3) is not in Shift-JIS (code page 932)"_s)
        .arg(option, ch, code);
}
inline const Text renderForm{u"--render には .bmp か .png で終わるファイル名を指定します"_s,
                             u"--render takes a file name ending in .bmp or .png"_s};
inline const Text jobsRange{u"--jobs には 1 から 1024 までの整数を指定します"_s,
                            u"--jobs takes a whole number from 1 to 1024"_s};
inline const Text toneAndAutoTone{u"--tone と --auto-tone は同時に指定できません"_s,
                                  u"--tone and --auto-tone exclude each other"_s};
inline const Text noPicture{u"画像が指定されていません"_s, u"no picture given"_s};
inline const Text outputAndOutputDir{u"--output と --output-dir は同時に指定できません"_s,
                                     u"--output and --output-dir exclude each other"_s};
inline const Text outputOnePicture{
    u"--output には画像を一つだけ指定します。複数の画像には --output-dir を使います"_s,
    u"--output takes one picture; use --output-dir for several"_s};
inline const Text renderSeveralNeedsDir{u"複数の画像の --render には --output-dir が要ります"_s,
                                        u"--render with several pictures needs --output-dir"_s};
inline const Text stdinHasNoName{u"標準入力には --output-dir に書き込む名前がありません"_s,
                                 u"standard input has no name to write in --output-dir"_s};
inline const WithName sameOutputName{u"二つの画像がどちらも %1 に書き込まれます"_s,
                                     u"two pictures would both be written to %1"_s};
} // namespace tool

} // namespace zumbrel::msg
