// The decoders on arbitrary bytes, in memory: rows come top first, each once, only after an
// accepted start, and a refusal never follows a complete picture.
#include "fuzz_support.h"
#include "platform/decode/picture_decoder.h"

#include <cstdlib>
#include <vector>

namespace {

class CheckingSink : public zumbrel::platform::RowSink {
public:
    int width = 0, height = 0, next = 0;
    bool started = false;
    std::vector<std::uint8_t> row;
    bool start(int w, int h) override {
        if (started || w < 1 || h < 1 || w > 32767 || h > 32767) std::abort();
        started = true;
        width = w;
        height = h;
        // Keep memory small: refuse what a fuzzer cannot afford, as the window refuses beyond
        // the limit.
        if (qint64(w) * h > (qint64(1) << 24)) return false;
        row.assign(size_t(w) * 4 + 1, 0xA5);
        return true;
    }
    std::uint8_t* rowBuffer(int y) override {
        if (!started || y != next || row.empty()) std::abort();
        return row.data();
    }
    void rowDone(int y) override {
        if (y != next || row.back() != 0xA5) std::abort(); // nothing written past the row
        ++next;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zumbrel::platform::DecodeStatus;
    CheckingSink sink;
    const DecodeStatus status = zumbrel::platform::decodePicture(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), sink);
    if (status == DecodeStatus::Done && (!sink.started || sink.next != sink.height)) std::abort();
    if (status == DecodeStatus::OtherFormat && sink.next != 0) std::abort();
    return 0;
}
