#include "io/atomic_file.h"

#include "io/posix_io.h"

#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::io {

namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    bool closeChecked() {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

bool writableByUs(const QByteArray& path) {
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

// A device or a pipe is written directly: renaming a file over it would replace the node itself.
bool writeDirectly(const QByteArray& path, const QByteArray& bytes, int follow) {
    Fd f(openFile(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | follow));
    return f.fd >= 0 && writeAll(f.fd, bytes);
}

// Writes the bytes over the file itself, for a folder that takes no new file; should that fail,
// the old bytes are put back.
bool writeInPlace(const QByteArray& target, const QByteArray& bytes, const struct stat& old) {
    Fd f(openFile(target.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != old.st_dev ||
        st.st_ino != old.st_ino)
        return false;
    QByteArray before(qsizetype(st.st_size), Qt::Uninitialized);
    if (readAll(f.fd, before.data(), size_t(before.size())).bytes != size_t(before.size()))
        return false;
    const auto put = [&f](const QByteArray& b) {
        return ::lseek(f.fd, 0, SEEK_SET) == 0 && writeAll(f.fd, b) &&
               ::ftruncate(f.fd, off_t(b.size())) == 0 && ::fsync(f.fd) == 0;
    };
    if (put(bytes)) return f.closeChecked();
    put(before);
    return false;
}

// The temporary files under way, in fixed places that a signal handler reads without locks or
// allocation: a place names a file while its state is kNamed.
constexpr int kPendingPlaces = 2048;
enum PlaceState { kFree, kTaken, kNamed };
std::atomic<int> g_placeState[kPendingPlaces];
char g_placeName[kPendingPlaces][PATH_MAX];

// The place where name is kept, or -1 when there is none (the file is then removed only by its
// writer).
int markPending(const QByteArray& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kPendingPlaces; ++i) {
        int expected = kFree;
        if (g_placeState[i].compare_exchange_strong(expected, kTaken)) {
            std::memcpy(g_placeName[i], name.constData(), size_t(name.size()) + 1);
            g_placeState[i].store(kNamed);
            return i;
        }
    }
    return -1;
}

void unmarkPending(int& place) {
    if (place >= 0) g_placeState[place].store(kFree);
    place = -1;
}

// Creates an empty temporary file beside target for its replacement (never through a link); -1
// with errno set when the folder takes none. The name is marked for the signal handler before
// the file exists, so a signal at any moment leaves no file behind.
int createTempBeside(const QByteArray& target, const struct stat* old, QByteArray& temp,
                     int& pending) {
    const QByteArray folder = folderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1).left(200);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = folder + "/." + base + '.' +
               QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        pending = markPending(temp);
        const int fd =
            openFile(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     old ? 0600 : 0666);
        if (fd >= 0) {
            // The replacement keeps the old file's permissions (where it can); a new file gets
            // the umask's.
            if (old) ::fchmod(fd, old->st_mode & 07777);
            return fd;
        }
        unmarkPending(pending);
        if (errno != EEXIST) break;
    }
    temp.clear();
    return -1;
}

// Writes a new file beside target and renames it over target: whatever is at that name then
// (a file, nothing, even a link planted meanwhile) is replaced, never written through.
bool replaceByRename(const QByteArray& target, const QByteArray& bytes, const struct stat* old,
                     ReadOnlyFolder readOnlyFolder) {
    QByteArray temp;
    int pending = -1;
    Fd f(createTempBeside(target, old, temp, pending));
    if (f.fd < 0) {
        const bool inPlace = readOnlyFolder == ReadOnlyFolder::WriteInPlace && old &&
                             errno == EACCES && !writableByUs(folderOf(target));
        return inPlace && writeInPlace(target, bytes, *old);
    }
    bool ok = writeAll(f.fd, bytes) && ::fsync(f.fd) == 0;
    ok = f.closeChecked() && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    unmarkPending(pending);
    return ok;
}

// Whose links a save follows, so that no one can plant a link that redirects this user's save.
// This user's own links are followed anywhere. In a folder that is sticky and writable by all
// (/tmp) the kernel's rule (fs.protected_symlinks) holds, applied here as well for systems that
// switch it off: the folder owner's links are followed too. In any other folder others can
// write, only this user's; in a folder of another user, none of theirs.
bool mayFollow(const QByteArray& link, const struct stat& linkStat) {
    struct stat folder {};
    if (::stat(folderOf(link).constData(), &folder) != 0) return false;
    const uid_t me = ::geteuid();
    if (linkStat.st_uid == me) return true;
    if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH))
        return linkStat.st_uid == folder.st_uid;
    if (folder.st_mode & (S_IWGRP | S_IWOTH)) return false;
    return folder.st_uid == me;
}

// The file that path ends at through its chain of links, each of which is checked; "" when a
// link may not be followed or the chain does not end.
QByteArray checkedLinkEnd(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) return errno == ENOENT ? path : QByteArray();
        if (!S_ISLNK(st.st_mode)) return path;
        if (!mayFollow(path, st)) return QByteArray();
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buf, sizeof buf);
        if (n <= 0 || size_t(n) >= sizeof buf) return QByteArray();
        const QByteArray to(buf, n);
        path = to.startsWith('/') ? to : folderOf(path) + '/' + to;
    }
    return QByteArray();
}

// Where a save of a path goes: refused, written directly (a device or a pipe: renaming a file
// over it would replace the node itself), or replaced by rename under a name.
struct SaveTarget {
    enum Kind { Refused, Direct, Replace } kind = Refused;
    QByteArray name;
    int openFlags = 0;   // for Direct: O_NOFOLLOW unless the kernel is to follow a checked link
    bool exists = false; // for Replace: old holds the file being replaced
    struct stat old {};
};

SaveTarget refused(int error) {
    errno = error;
    return {};
}

// A save to a link updates the file it leads to, and the link stays. The kernel follows the
// link (so its own protections apply), and the file it reached is replaced under its own name,
// provided that name still leads to the very same file.
SaveTarget throughLink(const QByteArray& link) {
    const QByteArray end = checkedLinkEnd(link);
    if (end.isEmpty()) return refused(EACCES);
    Fd reached(openFile(link.constData(), O_PATH | O_CLOEXEC));
    if (reached.fd < 0) return refused(errno); // refused, or a link to nothing: nothing is created
    SaveTarget t;
    if (::fstat(reached.fd, &t.old) != 0) return refused(errno);
    if (S_ISDIR(t.old.st_mode)) return refused(EISDIR);
    if (!S_ISREG(t.old.st_mode)) return {SaveTarget::Direct, link, 0};
    struct stat named {};
    if (::lstat(end.constData(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_dev != t.old.st_dev || named.st_ino != t.old.st_ino)
        return refused(EACCES);
    if (!writableByUs(end)) return refused(EACCES);
    t.kind = SaveTarget::Replace;
    t.name = end;
    t.exists = true;
    return t;
}

SaveTarget saveTargetOf(const QByteArray& p) {
    if (p.isEmpty() || p.contains('\0')) return refused(ENOENT);
    SaveTarget t;
    if (::lstat(p.constData(), &t.old) != 0)
        return errno == ENOENT ? SaveTarget{SaveTarget::Replace, p} : refused(errno);
    if (S_ISLNK(t.old.st_mode)) return throughLink(p);
    if (S_ISDIR(t.old.st_mode)) return refused(EISDIR);
    if (!S_ISREG(t.old.st_mode)) return {SaveTarget::Direct, p, O_NOFOLLOW};
    // A read-only file is refused, as its owner meant, though the folder would let it be replaced.
    if (!writableByUs(p)) return refused(EACCES);
    t.kind = SaveTarget::Replace;
    t.name = p;
    t.exists = true;
    return t;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         ReadOnlyFolder readOnlyFolder) {
    const SaveTarget t = saveTargetOf(QFile::encodeName(path));
    switch (t.kind) {
    case SaveTarget::Direct:
        return writeDirectly(t.name, bytes, t.openFlags);
    case SaveTarget::Replace:
        return replaceByRename(t.name, bytes, t.exists ? &t.old : nullptr, readOnlyFolder);
    case SaveTarget::Refused:
        break;
    }
    return false;
}

FileWriter::FileWriter(QByteArray nativePath) : m_path(std::move(nativePath)) {}

FileWriter::~FileWriter() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    unmarkPending(m_pending);
}

bool FileWriter::fail() {
    if (m_errno == 0) m_errno = errno != 0 ? errno : EIO;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
    unmarkPending(m_pending);
    return false;
}

bool FileWriter::open() {
    const SaveTarget t = saveTargetOf(m_path);
    switch (t.kind) {
    case SaveTarget::Direct:
        m_fd = openFile(t.name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | t.openFlags);
        break;
    case SaveTarget::Replace:
        m_target = t.name;
        m_fd = createTempBeside(m_target, t.exists ? &t.old : nullptr, m_temp, m_pending);
        break;
    case SaveTarget::Refused:
        break;
    }
    return m_fd >= 0 || fail();
}

bool FileWriter::write(const char* data, qint64 size) {
    if (m_fd < 0) return false;
    return writeAll(m_fd, QByteArrayView(data, size)) || fail();
}

bool FileWriter::commit() {
    if (m_fd < 0) return false;
    if (m_temp.isEmpty()) {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 || fail();
    }
    // On disk before the rename, so a crash leaves the old file or the whole new one.
    if (::fsync(m_fd) != 0) return fail();
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) return fail();
    if (::rename(m_temp.constData(), m_target.constData()) != 0) return fail();
    m_temp.clear();
    unmarkPending(m_pending);
    return true;
}

void removePendingTempFiles() {
    for (int i = 0; i < kPendingPlaces; ++i)
        if (g_placeState[i].load() == kNamed) ::unlink(g_placeName[i]);
}

} // namespace zumbrel::io
