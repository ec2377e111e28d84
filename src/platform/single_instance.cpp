#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace zumbrel::platform {

namespace {
const QByteArray kActivate = "activate\n";
constexpr int kTimeoutMs = 1000;
} // namespace

QString userInstanceName() {
#ifdef Q_OS_UNIX
    // The user's runtime folder is private to the user, so no one else can take the name
    // first; the shared temporary folder, where Qt puts bare names, is the fallback.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(QStringLiteral("zumbrel-instance"));
    return QStringLiteral("zumbrel-%1").arg(::getuid());
#else
    return QStringLiteral("zumbrel-") + qEnvironmentVariable("USERNAME");
#endif
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::activateRunning() {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kTimeoutMs)) return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    // The server takes over a name in use without a word, so a lock decides which of two
    // instances started at the same moment keeps it. A crashed holder's lock counts as free.
    const QString lockName = m_name + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(
        QFileInfo(m_name).isAbsolute() ? lockName : QDir::temp().filePath(lockName));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_server = new QLocalServer(this);
    // Only this user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Left behind by an instance that crashed: no one answered activateRunning().
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith("activate")) Q_EMIT activationRequested();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace zumbrel::platform
