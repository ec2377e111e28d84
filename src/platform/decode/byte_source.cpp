#include "platform/decode/byte_source.h"

#include "io/posix_io.h"

#include <cstring>

namespace zumbrel::platform::decode {
namespace {
// Large enough that reading costs a system call per 256 KiB, small enough to stay unnoticed.
constexpr std::size_t kBlock = 256 * 1024;
} // namespace

ByteSource::ByteSource(int fd) : m_fd(fd) {}

ByteSource::ByteSource(QByteArrayView bytes)
    : m_data(reinterpret_cast<const std::uint8_t*>(bytes.data())),
      m_size(std::size_t(bytes.size())), m_memory(bytes), m_fromMemory(true) {}

bool ByteSource::fill(std::size_t want) {
    if (available() >= want) return true;
    if (m_fd < 0) return false;
    const std::size_t left = available();
    if (m_block.size() < std::max(kBlock, want)) {
        std::vector<std::uint8_t> bigger(std::max(kBlock, want));
        if (left) std::memcpy(bigger.data(), data(), left);
        m_block.swap(bigger);
    } else if (left) {
        std::memmove(m_block.data(), data(), left);
    }
    m_data = m_block.data();
    m_pos = 0;
    m_size = left;
    // Fill the whole block: a regular file returns short counts only at its end.
    const io::Transfer t =
        io::readAllAt(m_fd, m_block.data() + m_size, m_block.size() - m_size, m_filePos);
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
