#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// One message from a background worker to its spawner: a kind and a payload.
//   0 results: a scan worker's ScanWindow, a detail refresh's MachineDetailReply, or a
//     QStringList of result texts (an address text for the LED watcher)
//   1 finished: the worker's name, always its last message
//   2 a start or a port: a text (the device whose upgrade starts, or the watcher's stop port)
struct WorkerMessage
{
    enum Kind {
        Results = 0,
        Finished = 1,
        Port = 2,
    };

    int kind = Results;
    QVariant payload;

    // The printed form of the two-element list, for the log: "[1, Isolate-3]".
    QString toString() const;
};

Q_DECLARE_METATYPE(WorkerMessage)
