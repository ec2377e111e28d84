// One running instance per user: a second one hands its file to the first and ends.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace zumbrel::platform {

// Where this user's instances meet: XDG_RUNTIME_DIR when it is private to the user, else a
// private folder in the temporary folder, else in the user's cache folder; "" when no place is
// safe, and the program then runs without the single-instance rule.
QString instanceFolder();

enum class Listening { Yes, TakenByAnother, Impossible };

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString folder = instanceFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    bool enabled() const { return !m_folder.isEmpty(); }
    // True when a running instance of this user answered: it was handed file (an absolute path,
    // "" for none) and comes to the front. A socket or a peer of anyone else is never used.
    bool activateRunning(const QString& file = {});
    // Starts answering later instances. TakenByAnother: another live instance of this user
    // holds the folder (one started at the same moment: activate that one).
    Listening listen();

Q_SIGNALS:
    void activationRequested(const QString& file);

private:
    void answer();

    QString m_folder;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace zumbrel::platform
