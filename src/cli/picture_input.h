// Where zumbrel-convert's pictures come from: a file named by its bytes or standard input, and
// what to say when one cannot be converted.
#pragma once

#include "platform/decode/picture_decoder.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zumbrel::cli {

// Standard input read whole into bytes, within the decoders' memory limit; the reason when it
// cannot be a picture.
std::optional<QString> readStandardInput(QByteArray& bytes);

// A picture in memory as a file Qt's readers can open by name; -1 on failure.
int memoryFile(const QByteArray& bytes);

// Why a picture file was not opened, or why it cannot be decoded.
QString refusalReason(const platform::PictureFile& file);
QString refusalReason(platform::DecodeStatus status);

} // namespace zumbrel::cli
