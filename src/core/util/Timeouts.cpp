/*
 * Keeps the single Timeouts object in a function-local static, built with the header's defaults at
 * first use. current() hands out a const reference to it, so a later shortenForTests or replace
 * shows through that reference. Neither takes a lock, which is why they belong before any worker
 * starts.
 */
#include "Timeouts.h"

#include "core/log/Logger.h"

namespace {
Timeouts &storage()
{
    static Timeouts values;
    return values;
}
} // namespace

const Timeouts &Timeouts::current()
{
    return storage();
}

void Timeouts::shortenForTests()
{
    Timeouts &t = storage();
    t.tcpConnectMs = 1000;
    t.tcpReplyMs = 1000;
    t.tcpRetryGapMs = 100;
    t.upgradeConnectMs = 1000;
    t.upgradeLastPacketReplyMs = 2000;
    t.stormGuardMinMs = 100;
    t.stormGuardMaxMs = 300;
    t.lastRebootPauseMs = 10;
    t.modeCommandPauseMs = 20;
    t.threadDelayFallbackMs = 20;
    t.ledPollGapMs = 5;
    t.interruptSliceMs = 20;
    t.homeProbeMs = 1000;
    t.loadingMarkMs = 200;
    t.autoScanMinuteMs = 100;
    t.httpConnectMs = 1000;
    t.httpSendMs = 2000;
    t.httpReceiveMs = 1000;
    t.httpRetryGapMs = 100;
    t.clockCheckMs = 200;
    t.scheduleScanWaitMs = 100;
    t.themeFadeMs = 100;
    t.webLoginRequestMs = 1000;
    t.webLoginPageLifetimeMs = 300;
    t.scanBatchWaitMs = 300;
    // The log's periods are short already.
}

void Timeouts::replace(const Timeouts &values)
{
    // Every field is overwritten: start from a copy of current() to keep the others.
    storage() = values;
    Logger::setPeriods(values.logRetryMs, values.logBurstQuietMs);
}
