#pragma once

#include "core/model/MachineLogModel.h"
#include "miner/detail/MachineDetailReply.h"

#include <QList>
#include <QObject>
#include <QString>

// State of the compact machine detail page: the record it was opened with, the fields it
// shows, the raw reply of the last refresh, and the refresh itself. Owned by the page, so a
// reply that comes after the page closed is dropped.
class MachineDetailController : public QObject
{
    Q_OBJECT

public:
    struct Row
    {
        QString key;
        QString display; // the shown text: "null" when absent, local time for updateAt
        QString value;   // the stored value's text, as the content dialog shows it

        bool operator==(const Row &other) const = default;
    };

    explicit MachineDetailController(MachineLogModel machineLog, QObject *parent = nullptr);

    const MachineLogModel &machineLog() const { return m_machineLog; }
    // One row per key of the shown record's JSON form, in its order.
    const QList<Row> &machineMap() const { return m_rows; }
    const QString &originLog() const { return m_originLog; }
    bool canRefresh() const { return m_canRefresh; }

    // Asks the miner for fresh statistics off the UI thread, shows them and stores the
    // refreshed record.
    void refreshMachineLog();

    static QList<Row> rowsOf(const MachineLogModel &record);
    // The stored record with every field the fresh one holds; identity, farm and machine
    // type stay the stored record's.
    static MachineLogModel merged(const MachineLogModel &stored, const MachineLogModel &fresh);

signals:
    void changed();
    // No reply or an empty one.
    void notConnected();

private:
    void onReply(const MachineDetailReply &reply);

    MachineLogModel m_machineLog;
    QList<Row> m_rows;
    QString m_originLog;
    bool m_canRefresh = true;
};
