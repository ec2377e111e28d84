// The rows of a picture as it is decoded, into the conversion run: the area's rows and columns
// only, with the convert command's refusals decided once the picture's size is known.
#pragma once

#include "command/convert_session.h"
#include "engine/area_rect.h"
#include "engine/text_convert.h"
#include "platform/decode/picture_decoder.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zumbrel::cli {

// What the tool settled before decoding; the session decides the rest once the picture's size is
// known. Refusals are reported after the picture has proved whole, in the command's order.
struct ConversionPlan {
    command::ConvertSession* session = nullptr;
    std::optional<Message> sortRefusal; // the darkness sort refused the palette
    bool autoTone = false;              // the tone range comes from the picture
    engine::AreaSelection area;
    bool keepArea = false; // keep the area's pixels (for the rendering)
    // Called with the bytes a picture is about to take (the decoder's buffers, the area kept):
    // may wait until other pictures give memory back.
    std::function<void(qint64)> reserve;
    // Set: the width, as the width box would hold it, for the area's size in pixels.
    std::function<QString(QSize)> fitWidth;
    // Set: each line's cell colours, computed in the same pass, just before the line.
    engine::TextRun::ColorSink colors;
};

class ConversionRows final : public platform::RowSink {
public:
    ConversionRows(ConversionPlan plan, engine::TextRun::LineSink lines);

    void reserve(qint64 decoderBytes) override;
    bool start(int width, int height) override;
    std::uint8_t* rowBuffer(int y) override;
    void rowDone(int y) override;

    // What reserve() and start() took through the plan's reserve, to be given back.
    qint64 reserved() const { return m_reserved; }
    // True when start() refused the picture because its text would be too long.
    bool textTooLong() const { return m_tooLong; }
    // After every row was delivered: done when the text went out whole, else the refusal.
    Status finish();

    // The area's pixels when kept: 4 bytes a pixel, top row first.
    const std::vector<std::uint8_t>& area() const { return m_area; }
    QSize areaSize() const { return m_rect.size(); }
    // The picture's size once start() was called.
    QSize pictureSize() const { return m_pictureSize; }

private:
    ConversionPlan m_plan;
    engine::TextRun::LineSink m_lines;
    QString m_refusal;
    bool m_tooLong = false;
    qint64 m_reserved = 0;
    QRect m_rect;
    QSize m_pictureSize;
    std::unique_ptr<engine::TextRun> m_run;
    std::vector<std::uint8_t> m_row, m_area;
};

} // namespace zumbrel::cli
