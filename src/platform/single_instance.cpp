#include "platform/single_instance.h"

#include "io/posix_io.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zumbrel::platform {

namespace {
const QByteArray kActivate = "activate\n";
constexpr int kTimeoutMs = 1000;
constexpr qsizetype kMaxRequest = 64 * 1024;

QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

// Only what this user put there is used; anything else in the folder is taken away.
bool isOurs(const QString& path, mode_t type) {
    struct stat st {};
    return ::lstat(local(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type &&
           st.st_uid == ::geteuid();
}

void removeUnlessOurs(const QString& path, mode_t type) {
    struct stat st {};
    if (::lstat(local(path).constData(), &st) == 0 && !isOurs(path, type))
        ::unlink(local(path).constData());
}

// A socket that no process listens on any more.
bool isStaleSocket(const QByteArray& path) {
    sockaddr_un addr{};
    if (size_t(path.size()) >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const bool refused =
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
    ::close(s);
    return refused;
}

bool peerIsThisUser(const QLocalSocket& socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) ==
               0 &&
           cred.uid == ::geteuid();
}

// True when path is a real folder (not a link) of this user that no one else may enter.
bool isPrivateFolder(const QString& path) {
    const int fd =
        io::openFile(local(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                    (st.st_mode & 0777) == 0700;
    ::close(fd);
    return ok;
}

// The folder at path made private to this user (mode 0700) when missing, where a stale socket
// of this user's own stood; path when it is private then, else "".
QString privateFolder(const QString& path) {
    const QByteArray p = local(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno == EEXIST && isOurs(path, S_IFSOCK) &&
        isStaleSocket(p)) {
        // Earlier versions put the socket itself at this name; a live one stays.
        ::unlink(p.constData());
        ::mkdir(p.constData(), 0700);
    }
    return isPrivateFolder(path) ? path : QString();
}

} // namespace

QString instanceFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Under su or sudo the variable often still names the first user's folder.
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime;
    const QString name = QStringLiteral("zumbrel-%1").arg(::geteuid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const QString& base : {QDir::tempPath(), cache}) {
        if (base.isEmpty() || !QDir().mkpath(base)) continue;
        const QString folder = privateFolder(QDir(base).filePath(name));
        if (!folder.isEmpty()) return folder;
    }
    return QString();
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

namespace {
QString socketPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("zumbrel-instance"));
}
} // namespace

bool SingleInstance::activateRunning(const QString& file) {
    if (!enabled() || !isOurs(socketPath(m_folder), S_IFSOCK)) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath(m_folder));
    if (!socket.waitForConnected(kTimeoutMs)) return false;
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    socket.write(kActivate + local(file));
    const bool sent = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

Listening SingleInstance::listen() {
    if (!enabled()) return Listening::Impossible;
    // The server takes over a name in use without a word, so a lock decides which of two
    // instances started at the same moment keeps it. A crashed holder's lock counts as free.
    const QString lockPath = socketPath(m_folder) + QStringLiteral(".lock");
    removeUnlessOurs(lockPath, S_IFREG);
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool taken = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        return taken ? Listening::TakenByAnother : Listening::Impossible;
    }
    const QString name = socketPath(m_folder);
    removeUnlessOurs(name, S_IFSOCK);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // Left behind by an instance of ours that crashed: no one answered activateRunning().
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) return Listening::Impossible;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return Listening::Yes;
}

void SingleInstance::answer() {
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!peerIsThisUser(*peer)) {
            peer->abort();
            continue;
        }
        // The request is whole when the peer has closed its end.
        auto request = std::make_shared<QByteArray>();
        connect(peer, &QLocalSocket::readyRead, this, [peer, request] {
            *request += peer->readAll();
            if (request->size() > kMaxRequest) peer->abort();
        });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer, request] {
            *request += peer->readAll();
            if (request->size() <= kMaxRequest && request->startsWith(kActivate))
                Q_EMIT activationRequested(QFile::decodeName(request->mid(kActivate.size())));
        });
    }
}

} // namespace zumbrel::platform
