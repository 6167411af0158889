#pragma once

#include <QByteArray>
#include <QFile>

// A field of this process's /proc/self/status (Linux): its leading number, as the kernel
// reports it (memory fields in kB); -1 when the file or the field is missing.
namespace ProcStatus {

inline qint64 value(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            bool ok = false;
            const qint64 number = line.mid(name.size()).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? number : -1;
        }
    }
    return -1;
}

// Makes the peak resident memory (VmHWM) the current one, so a later peak is that of what ran
// since; false where the kernel does not allow it.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace ProcStatus
