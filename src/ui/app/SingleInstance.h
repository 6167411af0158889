#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per profile: two copies would overwrite each other's settings. The first
// holds a lock file in the profile's data folder and listens on a local socket named after
// that folder (a name of fixed length, whatever the folders' length); a later start finds the
// lock, asks the first to come to the front and exits.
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
    // be reached.
    bool notifyRunning() const;

signals:
    // Another start of the program asked this one to come to the front.
    void activationRequested();

private:
    QString serverName() const;

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
