#pragma once

#include "miner/worker/IsolateMultiMessageData.h"
#include "miner/worker/IsolateWorker.h"

#include <QStringList>

#include <optional>

// The command worker behind every batch of TCP commands: it sends the whole command list to
// each device of its shard in turn, rewritten per device for its family and controller CPU,
// and reports per device the reply to its last command, in windows of 100 devices.
//
// A result text is {"key":address,"value":text}: the reply to the last command, "未响应" when
// a command went unanswered (the device's remaining commands are not sent), or "失败" when a
// static-address command would go out without a mask or gateway (then nothing is sent to
// that device at all). When an earlier command of the list was answered with an error
// status, the value is that reply instead, so the spawner counts the device as failed. The
// secrets of pool commands (administrator account, pool password) are masked in every reply
// the worker logs or reports, since a miner may echo what it was sent.
class CommandWorker : public IsolateWorker
{
    Q_OBJECT

public:
    static const QString rebootCommand;
    static const QString noAnswer;
    static const QString failed;

    CommandWorker(IsolateMultiMessageData data, QString name);

    // The compact JSON text of one device's result.
    static QString resultText(const QString &ip, const QString &value);
    // True when a reply carries an error status: text "STATUS=E" or "STATUS=F", or a JSON
    // member "STATUS" of "E" or "F" (also inside the status list a miner wraps it in).
    static bool hasErrorStatus(const QString &reply);
    // The command as log lines may show it: the administrator account and the pool password
    // of a pool command (in each of its three forms) are masked.
    static QString forLog(const QString &command);
    // The account and pool passwords that the start record's commands carry.
    static QStringList secretsOf(const IsolateMultiMessageData &data);

protected:
    void work() override;

private:
    void _isolateMultiPing();
    // The device's result, or none when its last command was skipped; false in `go` when a
    // stop request ended the work.
    std::optional<QString> runDevice(const ScanIpModel &device, bool hasNext, bool &go);
    // The static-address command as it is to be sent, or none when it cannot be sent.
    std::optional<QString> staticCommand(const QString &text, const ScanIpModel &device) const;
    QString antminerPoolRequest(const QString &text) const;
    // The reply with every secret of the commands masked.
    QString redact(const QString &text) const;

    const IsolateMultiMessageData m_data;
    const int m_replyTimeoutMs;
    const int m_connectTimeoutMs;
    const int m_lastRebootPauseMs;
    const int m_threadDelayFallbackMs;
    const QStringList m_secrets;
};
