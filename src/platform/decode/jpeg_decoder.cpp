// JPEG through libjpeg-turbo: accurate integer IDCT and smooth upsampling, rows straight into the
// sink as BGRX.
#include "platform/decode/decoders.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace zumbrel::platform::decode {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    DecodeStatus status;
};

[[noreturn]] void stop(j_common_ptr cinfo, DecodeStatus status) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->status = status;
    std::longjmp(err->jump, 1);
}

[[noreturn]] void errorExit(j_common_ptr cinfo) {
    // Past the memory limit libjpeg asks for a backing store; a failed allocation is its own.
    const int code = cinfo->err->msg_code;
    stop(cinfo, code == JERR_NO_BACKING_STORE ? DecodeStatus::TooLarge
                : code == JERR_OUT_OF_MEMORY  ? DecodeStatus::OutOfMemory
                                              : DecodeStatus::NotPicture);
}

// Missing scan data is filled in by libjpeg with a warning; a picture with filler is refused, and
// so is one whose scans refine what no earlier scan gave.
void emitMessage(j_common_ptr cinfo, int level) {
    const int code = cinfo->err->msg_code;
    if (level < 0 &&
        (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION))
        stop(cinfo, DecodeStatus::NotPicture);
}

// No camera or encoder writes anywhere near this many scans; each one passes over the whole
// picture, so thousands of empty scans would take minutes.
constexpr int kMaxScans = 1000;

struct Progress {
    jpeg_progress_mgr pub;
    RowSink* sink;
};

void watchProgress(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const auto* progress = reinterpret_cast<Progress*>(cinfo->progress);
    if (d->input_scan_number > kMaxScans || progress->sink->cancelled())
        stop(cinfo, DecodeStatus::NotPicture);
}

void quiet(j_common_ptr) {}

struct Source {
    jpeg_source_mgr pub;
    ByteSource* in;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    src->in->consume(src->in->available());
    if (!src->in->fill()) {
        // The file ends inside the picture.
        cinfo->err->msg_code = JWRN_JPEG_EOF;
        stop(reinterpret_cast<j_common_ptr>(cinfo), DecodeStatus::NotPicture);
    }
    src->pub.next_input_byte = src->in->data();
    src->pub.bytes_in_buffer = src->in->available();
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    while (count > 0) {
        if (src->pub.bytes_in_buffer == 0) fillInput(cinfo);
        const long take = std::min<long>(count, long(src->pub.bytes_in_buffer));
        src->pub.next_input_byte += take;
        src->pub.bytes_in_buffer -= std::size_t(take);
        count -= take;
    }
}

// The whole-image coefficient buffer libjpeg keeps for a progressive or multi-scan file.
qint64 coefficientBytes(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components) return 0;
    qint64 bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const auto roundUp = [](qint64 v, qint64 m) { return m > 0 ? (v + m - 1) / m * m : v; };
        bytes += roundUp(comp.width_in_blocks, comp.h_samp_factor) *
                 roundUp(comp.height_in_blocks, comp.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

// Rows come out as gray or CMYK bytes where BGRX cannot be asked for; widened in place.
void grayToBgrx(std::uint8_t* row, int width) {
    for (int x = width - 1; x >= 0; --x) {
        const std::uint8_t g = row[x];
        std::uint8_t* p = row + 4 * x;
        p[0] = g;
        p[1] = g;
        p[2] = g;
        p[3] = 0xFF;
    }
}

// Inverted CMYK as Adobe writes it, the way Qt's reader has always shown it.
void cmykToBgrx(std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        std::uint8_t* p = row + 4 * x;
        const unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        p[0] = std::uint8_t(k * y / 255);
        p[1] = std::uint8_t(k * m / 255);
        p[2] = std::uint8_t(k * c / 255);
        p[3] = 0xFF;
    }
}

enum class Pixels { Bgrx, Gray, Cmyk };

// Everything that must survive a longjmp lives outside this function's locals or is volatile.
DecodeStatus run(jpeg_decompress_struct& cinfo, ErrorManager& err, Source& src, Progress& progress,
                 RowSink& sink) {
    if (setjmp(err.jump)) return err.status;
    jpeg_create_decompress(&cinfo); // clears everything but the error manager
    cinfo.src = &src.pub;
    cinfo.progress = &progress.pub;
    cinfo.mem->max_memory_to_use = long(kDecodeMemoryLimit);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return DecodeStatus::NotPicture;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    Pixels pixels = Pixels::Bgrx;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        pixels = Pixels::Gray;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        pixels = Pixels::Cmyk;
        break;
    default:
        cinfo.out_color_space = JCS_EXT_BGRX;
    }
    const DecodeStatus size =
        sizeRule(cinfo.image_width, cinfo.image_height, coefficientBytes(cinfo));
    if (size != DecodeStatus::Done) return size;
    const int width = int(cinfo.image_width);
    const int height = int(cinfo.image_height);
    sink.reserve(coefficientBytes(cinfo));
    if (!sink.start(width, height)) return DecodeStatus::TooLarge;
    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != width || int(cinfo.output_height) != height)
        return DecodeStatus::NotPicture;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = sink.rowBuffer(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return DecodeStatus::NotPicture;
        if (pixels == Pixels::Gray) grayToBgrx(row, width);
        if (pixels == Pixels::Cmyk) cmykToBgrx(row, width);
        sink.rowDone(y);
    }
    // Reads up to the end marker, so a file cut after its last row is still found; nothing
    // after that marker is read.
    jpeg_finish_decompress(&cinfo);
    return DecodeStatus::Done;
}

} // namespace

DecodeStatus decodeJpeg(ByteSource& in, RowSink& sink) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.pub.output_message = quiet;
    Source src{};
    src.in = &in;
    src.pub.init_source = initSource;
    src.pub.fill_input_buffer = fillInput;
    src.pub.skip_input_data = skipInput;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = termSource;
    src.pub.next_input_byte = in.data();
    src.pub.bytes_in_buffer = in.available();
    Progress progress{};
    progress.pub.progress_monitor = watchProgress;
    progress.sink = &sink;
    const DecodeStatus status = run(cinfo, err, src, progress, sink);
    jpeg_destroy_decompress(&cinfo);
    return status;
}

} // namespace zumbrel::platform::decode
