#pragma once

#include "core/model/ScanIpModel.h"
#include "miner/parse/ScanResultParser.h"
#include "miner/parse/UnreadableReplies.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class FanOut;
class HomeViewModel;
class ScanSaver;
struct ScanWindow;

// The compact settings' scan: the stored addresses of a farm's enabled segments are asked by
// the scan workers of the shared fan-out, and what answers is stored, batch by batch, as
// that farm's machine records for the compact home list. Only the scanned farm's records
// make way for the new ones. The addresses are read and the farm cleared on the saver's
// database thread, as the desktop scan does, so a slow or locked database never holds the
// window; a failed save is raised to the operator once per run and reason. Owned by the settings
// view model, so it runs on, and ends cleanly, whatever happens to the pages meanwhile.
class CompactScan : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Started,
        Busy,     // a scan runs already
        NoIpData, // no enabled segment, or no stored address for them
        Failed,   // a store failed or no worker could start: lastError()
    };
    Q_ENUM(Outcome)

    explicit CompactScan(QObject *parent = nullptr);
    ~CompactScan() override;

    bool isScanning() const { return m_scanning; }
    const QString &lastError() const { return m_lastError; }
    // The notice of the last scan's replies that could not be read, handed over once; the
    // empty text when there is none (or it was taken). Kept until taken, so a page that was
    // away when the scan ended still shows it.
    QString takeNotice();

    // One scan of the farm's addresses of `segments`; `home` shows its records as they come.
    // Started means the addresses are being read: a scan that then finds none stored, or
    // whose database fails, ends with endedEarly().
    Outcome _doScan(HomeViewModel &home, const QString &placeId, const QStringList &segments);

signals:
    void scanningChanged(bool scanning);
    // A started scan asked no miner: NoIpData (no stored address for its segments) or Failed
    // (lastError() holds why, SQLite's reason for a database failure).
    void endedEarly(CompactScan::Outcome outcome);
    // A scan has ended with replies it could not read: takeNotice() says which.
    void noticeReady();

private:
    void onAddressesRead(quint64 run, const QList<ScanIpModel> &addresses, const QString &error);
    void onCleaned(quint64 run, const QString &error);
    bool multiPingAction(const QList<QList<ScanIpModel>> &shards);
    void _parseAndSave(const ScanWindow &window);
    void onSaved(quint64 run, const QString &error);
    void onCounted(quint64 run, qint64 count, const QString &error);
    Outcome fail(const QString &error);
    void setScanning(bool scanning);
    void reloadHome() const;

    FanOut *m_fanOut;
    ScanSaver *m_saver;
    QPointer<HomeViewModel> m_home;
    QString m_placeId;
    // The addresses read, until the farm's records have made way for them.
    QList<ScanIpModel> m_addresses;
    // The farm's records are made with its enabled triggers and the pools of the scan's start.
    ScanParseContext m_parse;
    UnreadableReplies m_unreadable;
    QString m_notice;
    quint64 m_run = 0;
    bool m_scanning = false;
    QString m_lastError;
};
