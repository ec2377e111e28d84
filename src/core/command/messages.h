// Every message text the program shows or prints, in one place, so a text is changed once and the
// windows and zumbrel-convert say the same. One literal style: u"..."_s.
#pragma once

#include "engine/outcome.h"

#include <QString>

namespace zumbrel::command::msg {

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

} // namespace zumbrel::command::msg
