// zumbrel-convert's standard descriptors: checked at start, written whole, and its usage and
// version.
#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace zumbrel::cli {

inline constexpr char kUsage[] =

    "Usage: zumbrel-convert [OPTIONS] PICTURE...\n"
    "Converts pictures (BMP, DIB, JPEG, GIF, ICO, PNG, WebP, TIFF) into text art\n"
    "as Zumbrel's convert command does.\n"
    "\n"
    "      --settings FILE    conversion settings and font from a Zumbrel.ini file\n"
    "  -w, --width N          characters in a line\n"
    "  -z, --zenkaku | --no-zenkaku   full-width characters\n"
    "  -r, --reverse | --no-reverse   invert the tones\n"
    "      --palette TEXT     half-width palette, darkest first\n"
    "      --zen-palette TEXT full-width palette, darkest first\n"
    "      --channels SET     colour channels that count: any of r, g, b, or none\n"
    "      --tone LO:HI       tone range as levels 0..255 instead of the slider\n"
    "  -a, --auto-tone        fit the tone range to the darkest and lightest pixels\n"
    "      --area X1,Y1,X2,Y2 convert only this area (picture pixels, any corners)\n"
    "      --sort-palette     sort the palette in use by its characters' darkness\n"
    "      --trim             remove blank margins from the text\n"
    "      --utf8             write UTF-8, LF line breaks and a final line break\n"
    "      --sjis             write Shift-JIS with CR LF line breaks (the default,\n"
    "                         except on a UTF-8 terminal, where --utf8 is)\n"
    "  -o, --output FILE      write to FILE instead of standard output (one picture)\n"
    "      --output-dir DIR   write each picture's text to DIR/NAME.txt, NAME the\n"
    "                         picture's file name without its extension\n"
    "      --render FILE      also draw the text as the text view shows it (font\n"
    "                         and colours from the settings) into FILE, a .bmp or\n"
    "                         .png picture; with --output-dir into DIR/NAME.bmp or\n"
    "                         .png (FILE: bmp or png)\n"
    "  -j, --jobs N           pictures converted at once (default: one per core)\n"
    "      --help             show this help\n"
    "      --version          show the version\n"
    "\n"
    "Options apply after --settings, in any order. Several pictures go to standard\n"
    "output one after another in the order given (Shift-JIS texts parted by CR LF);\n"
    "a picture that fails is reported and the others go on. Exit status: 0 done,\n"
    "1 refused or failed (the program's message on standard error), 2 bad usage.\n"
    "PICTURE - reads standard input. When the reader of standard output closes it\n"
    "early, the tool ends quietly.\n";

inline constexpr char kVersionLine[] = "zumbrel-convert " ZUMBREL_VERSION "\n";

// Writes all of the bytes to a descriptor; false on any failure (errno tells which).
inline bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

// Prints --help or --version: a full device or a closed output is a failure with a message.
inline int printOrFail(std::string_view text, bool stdoutOpen) {
    if (stdoutOpen && writeAll(STDOUT_FILENO, text)) return 0;
    const char* why = stdoutOpen ? std::strerror(errno) : "it is closed";
    writeAll(STDERR_FILENO, "zumbrel-convert: cannot write to standard output: ");
    writeAll(STDERR_FILENO, why);
    writeAll(STDERR_FILENO, "\n");
    return 1;
}

// Descriptors 0 to 2 that were closed get /dev/null, so no file opened later takes their place
// and receives the text. Returns whether standard output was open.
inline bool holdStandardDescriptors() {
    bool stdoutOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) stdoutOpen = false;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return stdoutOpen;
}

} // namespace zumbrel::cli
