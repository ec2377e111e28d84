// The bytes of a picture, from memory or read from a file in large blocks.
#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zumbrel::platform::decode {

class ByteSource {
public:
    // Reads the file from its start, whatever the descriptor's offset.
    explicit ByteSource(int fd);
    explicit ByteSource(QByteArrayView bytes);

    // The bytes read but not yet consumed.
    const std::uint8_t* data() const { return m_data + m_pos; }
    std::size_t available() const { return m_size - m_pos; }
    void consume(std::size_t n) { m_pos += n; }

    // Makes the next block available once the current one is consumed (or appends to what is
    // left, so that at least `want` bytes stand together where the input holds them). False at
    // the end of the input or on a read error.
    bool fill(std::size_t want = 1);

    // Copies n bytes; false when the input ends first.
    bool read(void* out, std::size_t n);
    // Passes over n bytes without reading those beyond the current block.
    bool skip(std::size_t n);
    // Copies n bytes from an offset counted from the start of the input, leaving the reading
    // position alone; false when the input ends first.
    bool readAt(qint64 offset, void* out, std::size_t n);

private:
    int m_fd = -1;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    std::unique_ptr<std::uint8_t[]> m_block;
    std::size_t m_blockSize = 0;
    std::size_t m_fileSize = 0; // as the file was opened; 0 when not known
    QByteArrayView m_memory;
    bool m_fromMemory = false;
    qint64 m_filePos = 0; // where the next block is read: the descriptor's own offset is not used
};

} // namespace zumbrel::platform::decode
