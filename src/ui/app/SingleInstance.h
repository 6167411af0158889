#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per profile: two copies would overwrite each other's settings. The first
// holds a lock file in the profile's data folder, listens on a local socket with a name of
// its own run and writes that name into the folder; a later start finds the lock, asks the
// listener of that name to bring the window to the front and exits.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `dataFolder`: the profile's application-data folder.
    explicit SingleInstance(QString dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy; it then listens for later starts.
    bool acquire();
    // From a later start: tells the running copy to show its window. False when it cannot
    // be reached, or when the listener is not this user's.
    bool notifyRunning() const;

signals:
    // Another start of the program asked this one to come to the front.
    void activationRequested();

private:
    void refuse();
    void reportRefused();

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    // Requests from other users refused since the last line that counted them; while the
    // timer runs, a line was written less than a minute ago.
    qint64 m_refused = 0;
    QTimer m_refusalQuiet;
};
