#include "cli/picture_input.h"

#include "io/posix_io.h"
#include "messages/messages.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace zumbrel::cli {
namespace {

namespace msg = zumbrel::msg::tool;

// Whether the first bytes can start a picture of a format the program reads (JPEG, PNG, BMP,
// GIF, icon or cursor, WebP, TIFF).
bool mayStartPicture(QByteArrayView head) {
    using namespace std::string_view_literals;
    for (const std::string_view start :
         {"\xFF\xD8"sv, "\x89PNG"sv, "BM"sv, "GIF8"sv, "\0\0\1\0"sv, "\0\0\2\0"sv, "RIFF"sv,
          "II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
        if (head.startsWith(QByteArrayView(start.data(), qsizetype(start.size())))) return true;
    return false;
}

} // namespace

std::optional<QString> readStandardInput(QByteArray& bytes) {
    // Workers that both got "-" read it one after the other: the first takes the stream.
    static std::mutex reading;
    const std::lock_guard lock(reading);
    // A stream that cannot be a picture is refused at its first bytes rather than read to the
    // limit (/dev/zero).
    constexpr qsizetype kHead = 4;
    qsizetype step = kHead;
    for (;;) {
        if (bytes.size() >= platform::kDecodeMemoryLimit)
            return refusalReason(platform::DecodeStatus::TooLarge);
        const qsizetype old = bytes.size();
        bytes.resize(old + step);
        const io::Transfer t = io::readAll(STDIN_FILENO, bytes.data() + old, size_t(step));
        bytes.resize(old + qsizetype(t.bytes));
        if (t.error) return QString::fromLocal8Bit(std::strerror(t.error));
        if (old == 0 && bytes.size() == kHead && !mayStartPicture(bytes))
            return msg::unsupportedFormat;
        if (qsizetype(t.bytes) < step) break; // the end of the stream
        step = qMin<qsizetype>(qMax<qsizetype>(bytes.size(), 1 << 16),
                               platform::kDecodeMemoryLimit - bytes.size());
    }
    if (bytes.isEmpty()) return msg::emptyFile;
    return std::nullopt;
}

int memoryFile(const QByteArray& bytes) {
    const int fd = ::memfd_create("zumbrel-picture", MFD_CLOEXEC);
    if (fd >= 0 && !io::writeAll(fd, bytes)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString refusalReason(const platform::PictureFile& file) {
    using platform::PictureFile;
    switch (file.refusal) {
    case PictureFile::None:
        return file.size == 0 ? msg::emptyFile : QString();
    case PictureFile::Missing:
        return msg::noSuchFile;
    case PictureFile::Denied:
        return msg::permissionDenied;
    case PictureFile::Folder:
        return msg::isFolder;
    case PictureFile::NotRegularFile:
        return msg::notRegularFile;
    case PictureFile::Other:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(file.error));
}

QString refusalReason(platform::DecodeStatus status) {
    using platform::DecodeStatus;
    switch (status) {
    case DecodeStatus::Damaged:
        return msg::damaged;
    case DecodeStatus::SideTooLarge:
        return msg::sideTooLarge(platform::kMaxPictureSide);
    case DecodeStatus::TooLarge:
        return msg::memoryTooLarge(platform::kDecodeMemoryLimit >> 20);
    case DecodeStatus::OutOfMemory:
        return msg::outOfMemory;
    case DecodeStatus::Done:
    case DecodeStatus::NotPicture:
    case DecodeStatus::OtherFormat:
        break;
    }
    return msg::unsupportedFormat;
}

} // namespace zumbrel::cli
