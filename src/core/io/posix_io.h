// Opening, reading and writing file descriptors, the one way every part of the program does it.
#pragma once

#include <QByteArrayView>

#include <cstddef>

#include <sys/types.h>

namespace zumbrel::io {

// Opens path as ::open does (mode only with O_CREAT). It calls open64, the entry Qt's own file
// classes call, because the fault-injection tests interpose that one symbol: every descriptor
// the program opens goes through here, so those tests reach it.
int openFile(const char* path, int flags, mode_t mode = 0);

// What a read brought in.
struct Transfer {
    std::size_t bytes = 0; // read into the start of the buffer, in order
    int error = 0;         // errno of the call that failed, 0 when none did
};

// Reads until size bytes are in, the input ends or a call fails; a call interrupted by a signal
// is made again. Fewer bytes than asked and no error: the input ended. On an error the bytes
// read before it are counted and errno still holds the error, for the caller's message. EAGAIN
// on a non-blocking descriptor is an error like any other.
Transfer readAll(int fd, void* into, std::size_t size);
// The same from offset, without moving the descriptor's own offset.
Transfer readAllAt(int fd, void* into, std::size_t size, qint64 offset);

// Writes all the bytes, going on after short writes and interrupted calls. False when a call
// fails, errno telling why (EIO for a write that took nothing without saying why).
bool writeAll(int fd, QByteArrayView bytes);

} // namespace zumbrel::io
