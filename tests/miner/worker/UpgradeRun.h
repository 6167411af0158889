#pragma once

#include "miner/firmware/FirmwarePackets.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/UpgradeWorker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// One upgrade run of a single shard, watched from its spawner's side.
namespace UpgradeRun {

struct Outcome
{
    bool finished = false;
    QStringList begun;                      // addresses of the kind-2 messages, in order
    QList<QPair<QString, QString>> results; // in arrival order
};

inline QByteArray firmware(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 256) % 256);
    return bytes;
}

// The packets followed by the one reboot, as the upgrade operation sends them; `file` is
// what the HTTP roads upload.
inline Outcome run(const QList<ScanIpModel> &devices, const FirmwarePackets &packets, const QString &file = QString())
{
    Outcome outcome;
    FanOut fanOut;
    fanOut.setAcceptsKind2(true);
    QObject::connect(&fanOut, &FanOut::kind2Received, [&outcome](quint64, const QVariant &payload) {
        outcome.begun.append(QJsonDocument::fromJson(payload.toString().toUtf8()).object().value(QStringLiteral("ip")).toString());
    });
    QObject::connect(&fanOut, &FanOut::resultsReceived, [&outcome](quint64, const QVariant &payload) {
        for (const QString &text : payload.toStringList()) {
            const QJsonObject pair = QJsonDocument::fromJson(text.toUtf8()).object();
            outcome.results.append({pair.value(QStringLiteral("key")).toString(), pair.value(QStringLiteral("value")).toString()});
        }
    });
    QObject::connect(&fanOut, &FanOut::finished, [&outcome](quint64) { outcome.finished = true; });
    const UpgradeCommandList commands(packets, {QStringLiteral("ascset|0,reboot,1")});
    if (!fanOut.start(QList<QList<ScanIpModel>>{devices}, [&commands, &file](const QList<ScanIpModel> &shard, const QString &name) {
            return new UpgradeWorker(UpgradeMessageData{shard, commands, file}, name);
        }))
        return outcome;
    outcome.finished = QTest::qWaitFor([&outcome] { return outcome.finished; }, 120000);
    return outcome;
}

} // namespace UpgradeRun
