#pragma once

#include "core/model/MachineLogModel.h"
#include "core/model/ScanIpModel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QThread;
class ScanSaveConnection;

// Reads a scan's addresses, clears the farm's records, saves the scan's records and reads its pages, on a database thread of its own, over a connection of its own to
// the program's database file, so no page waits for the disk while a scan runs. Requests
// run one at a time in the order they were made, so a count comes after every save asked
// for before it. The answers arrive as signals on the owner's thread, tagged with the run
// they were asked for. The thread starts with the first request and ends, after the
// requests still queued, when the saver is destroyed. Errors carry SQLite's own reason; a
// database file deleted or replaced during the run fails every later request.
class ScanSaver : public QObject
{
    Q_OBJECT

public:
    explicit ScanSaver(QObject *parent = nullptr);
    ~ScanSaver() override;

    // Raises a failure of a scan's database work (`what` says which) to the operator, once per
    // run and reason, however many batches fail alike.
    static void raiseFailure(const QString &what, const QString &error);

    // The database file the requests go to; set before the first request.
    void setDatabasePath(const QString &path) { m_path = path; }

    // Work on the addresses read, done on the database thread; it must use nothing but its
    // argument, which it owns.
    using PrepareAddresses = std::function<QList<ScanIpModel>(QList<ScanIpModel>)>;

    // Reads the farm's addresses of the listed segments (ScanIpDao::getScanIpList) and, when
    // some were read, hands them through `prepare`.
    void readAddresses(quint64 run, const QStringList &segments, const QString &placeId, PrepareAddresses prepare);
    // Deletes the farm's records before a scan stores its own (MachineLogDao::cleanMachineLog).
    void clean(quint64 run, const QString &placeId);
    // Stores the records as one batch (MachineLogDao::saveBatchMachineLog).
    void save(quint64 run, const QList<MachineLogModel> &records);
    // Counts the farm's records once the saves asked for before are done.
    void count(quint64 run, const QString &placeId);
    // Reads the farm's first page of pageSize records, without a search, once the saves
    // asked for before are done.
    void readFirstPage(quint64 run, const QString &placeId, int pageSize);
    // Folds the write-ahead log back into the database file, once the requests before are done,
    // without waiting for the UI connection's readers or writers (a passive checkpoint); asked
    // when a scan is over. A failure is only logged: the next commit past the log's bound folds it.
    void checkpoint();

signals:
    // error is empty when the addresses were read.
    void addressesRead(quint64 run, const QList<ScanIpModel> &addresses, const QString &error);
    // error is empty when the records were deleted.
    void cleaned(quint64 run, const QString &error);
    // error is empty when the batch was stored.
    void saved(quint64 run, const QString &error);
    // error is empty when the count succeeded.
    void counted(quint64 run, qint64 count, const QString &error);
    // error is empty when the page was read.
    void pageRead(quint64 run, const QList<MachineLogModel> &records, const QString &error);

private:
    ScanSaveConnection *worker();

    QString m_path;
    QThread *m_thread = nullptr;
    ScanSaveConnection *m_worker = nullptr;
};
