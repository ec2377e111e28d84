// Requests from outside to end the program (a task manager, the system shutting down).
#pragma once

#include <QObject>

class QSocketNotifier;

namespace zumbrel::platform {

// Turns SIGTERM, SIGHUP and SIGINT into a signal on the user-interface thread, so that the
// program closes its window as usual (settings written) instead of dying on the spot.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

Q_SIGNALS:
    void requested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace zumbrel::platform
