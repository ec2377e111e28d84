// One running instance per user: a second one brings the first to the front and ends.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace zumbrel::platform {

// The instance name of this user: no other user can reach it.
QString userInstanceName();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = userInstanceName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a running instance answered; it has been asked to come to the front.
    bool activateRunning();
    // Starts answering later instances; false when another live instance holds the name (one
    // started at the same moment: activate that one) or when answering is impossible.
    bool listen();

Q_SIGNALS:
    void activationRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace zumbrel::platform
