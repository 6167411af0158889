#pragma once

#include "miner/worker/IsolateMultiMessageData.h"
#include "miner/worker/IsolateWorker.h"

#include <optional>

// The worker of the work-mode switch: sends the mode commands to each device of its shard in
// turn, translated for V410 boards (their own work-mode and work-level commands), one attempt
// per command with a pause after each, and judges every reply. Reports per device, in windows
// of 100 devices, {"key":address,"value":text}: the reply that ended the device, "失败" when
// the miner did not confirm, or "未响应" when it did not answer. A device whose last command
// was skipped reports nothing.
class ModeSwitchWorker : public IsolateWorker
{
    Q_OBJECT

public:
    ModeSwitchWorker(IsolateMultiMessageData data, QString name);

    // The command as a V410 board takes it, or none when the board gets nothing for it.
    static std::optional<QString> forV410(const QString &command);

protected:
    void work() override;

private:
    void _isolateMultiSwitchMode();
    // The device's result, or none; false in `go` when a stop request ended the work.
    std::optional<QString> runDevice(const ScanIpModel &device, bool &go);

    const IsolateMultiMessageData m_data;
    const int m_replyTimeoutMs;
    const int m_connectTimeoutMs;
    const int m_lastRebootPauseMs;
    const int m_commandPauseMs;
};
