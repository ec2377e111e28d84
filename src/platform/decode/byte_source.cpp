#include "platform/decode/byte_source.h"

#include "io/posix_io.h"

#include <cstring>

#include <sys/stat.h>

namespace zumbrel::platform::decode {
namespace {
// Large enough that reading costs a system call per 256 KiB, small enough to stay unnoticed.
constexpr std::size_t kBlock = 256 * 1024;
} // namespace

ByteSource::ByteSource(int fd) : m_fd(fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        m_fileSize = std::size_t(st.st_size);
}

ByteSource::ByteSource(QByteArrayView bytes)
    : m_data(reinterpret_cast<const std::uint8_t*>(bytes.data())),
      m_size(std::size_t(bytes.size())), m_memory(bytes), m_fromMemory(true) {}

bool ByteSource::fill(std::size_t want) {
    if (available() >= want) return true;
    if (m_fd < 0) return false;
    const std::size_t left = available();
    // No larger than a small file, and never cleared: a picture touches only the pages its
    // bytes fill, which is much of the cost of a small picture.
    const std::size_t size = std::max(want, m_fileSize ? std::min(kBlock, m_fileSize) : kBlock);
    if (m_blockSize < size) {
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        if (left) std::memcpy(bigger.get(), data(), left);
        m_block = std::move(bigger);
        m_blockSize = size;
    } else if (left) {
        std::memmove(m_block.get(), data(), left);
    }
    m_data = m_block.get();
    m_pos = 0;
    m_size = left;
    // Fill the whole block: a regular file returns short counts only at its end.
    const io::Transfer t =
        io::readAllAt(m_fd, m_block.get() + m_size, m_blockSize - m_size, m_filePos);
    m_size += t.bytes;
    m_filePos += qint64(t.bytes);
    if (t.error) m_fd = -1; // an error ends the input like its end does
    return available() >= want;
}

bool ByteSource::read(void* out, std::size_t n) {
    auto* o = static_cast<std::uint8_t*>(out);
    while (n) {
        if (!available() && !fill()) return false;
        const std::size_t take = std::min(n, available());
        std::memcpy(o, data(), take);
        consume(take);
        o += take;
        n -= take;
    }
    return true;
}

bool ByteSource::skip(std::size_t n) {
    const std::size_t buffered = std::min(n, available());
    consume(buffered);
    n -= buffered;
    if (n == 0) return true;
    if (m_fromMemory || m_fd < 0) return false;
    // Beyond the block: moving the offset costs no read; a file that ends inside the skipped
    // bytes fails at the next read.
    m_filePos += qint64(n);
    return true;
}

bool ByteSource::readAt(qint64 offset, void* out, std::size_t n) {
    if (offset < 0) return false;
    if (m_fromMemory) {
        if (offset > m_memory.size() || qint64(n) > m_memory.size() - offset) return false;
        std::memcpy(out, m_memory.data() + offset, n);
        return true;
    }
    return m_fd >= 0 && io::readAllAt(m_fd, out, n, offset).bytes == n;
}

} // namespace zumbrel::platform::decode
