// The decoders behind decodePicture, one per format, each reading from the start of its source.
#pragma once

#include "platform/decode/byte_source.h"
#include "platform/decode/picture_decoder.h"

namespace zumbrel::platform::decode {

DecodeStatus decodeJpeg(ByteSource& in, RowSink& sink);
DecodeStatus decodePng(ByteSource& in, RowSink& sink);
// Uncompressed BMP; OtherFormat for the kinds left to Qt's reader.
DecodeStatus decodeBmp(ByteSource& in, RowSink& sink);
// Checks a GIF without decoding it for the picture: NotPicture when its first image holds fewer
// pixels than it declares, TooLarge when it cannot fit, OtherFormat when Qt's reader may take it.
DecodeStatus checkGif(ByteSource& in);

// The size rule every decoder applies before allocating anything: a side over 32767 is outside
// the supported range; the picture (4 bytes a pixel) and the decoder's own buffers must fit the
// limit together.
DecodeStatus sizeRule(qint64 width, qint64 height, qint64 ownBytes);

} // namespace zumbrel::platform::decode
