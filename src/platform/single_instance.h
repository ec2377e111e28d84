// One running instance per user: a second one brings the first to the front and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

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
    // Starts answering later instances; false when that is impossible (then none is found).
    bool listen();

Q_SIGNALS:
    void activationRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace zumbrel::platform
