#pragma once

// Every time-out and delay of the program, in milliseconds, in one process-wide place.
// The defaults are the production values. A worker copies what it needs when it starts;
// a test calls Timeouts::shortenForTests() before it starts anything, so the whole suite
// runs in minutes without touching the production values in the code that uses them.
// Append new fields at the end of the list, with their shortened value in shortenForTests().
struct Timeouts
{
    // TCP management interface (port 4028).
    int tcpConnectMs = 5000;
    int tcpReplyMs = 15000;
    int tcpRetryGapMs = 1000;

    // Firmware upgrade: connect time-out, and the reply time-out of the last packet.
    int upgradeConnectMs = 6000;
    int upgradeLastPacketReplyMs = 100000;

    // Batch workers: the storm guard's random start delay for large reboot batches,
    // the pause before a final reboot, the pause after each mode command, and the pause
    // after a lone reboot when the farm's thread delay cannot be read.
    int stormGuardMinMs = 10000;
    int stormGuardMaxMs = 30000;
    int lastRebootPauseMs = 100;
    int modeCommandPauseMs = 1000;
    int threadDelayFallbackMs = 200;

    // LED watcher: the gap after each poll.
    int ledPollGapMs = 50;

    // Longest stretch a blocking wait runs before it looks for a stop request again.
    int interruptSliceMs = 50;

    // Start-up network check: the whole GET of the maker's home page.
    int homeProbeMs = 5000;
    // Loading overlay: how long a success or error mark stays.
    int loadingMarkMs = 2000;

    // Auto-scan timer: the length of one minute of the scan interval.
    int autoScanMinuteMs = 60000;

    // HTTP client of the firmware upload: connect, whole-send and reply limits, and the gap
    // before a retry.
    int httpConnectMs = 60000;
    int httpSendMs = 480000;
    int httpReceiveMs = 60000;
    int httpRetryGapMs = 2000;
    // Web login: the whole request for a V410 board's one-time value, and how long an
    // auto-login page stays in the temporary folder for the browser to load it.
    int webLoginRequestMs = 10000;
    int webLoginPageLifetimeMs = 60000;

    // Wall clock: how often a jump of the clock (set, or a resume from sleep) is looked for.
    int clockCheckMs = 30000;
    // Schedules: the pause before a job looks again whether the fleet scan has ended.
    int scheduleScanWaitMs = 10000;
    // The cross-fade of a theme switch.
    int themeFadeMs = 200;
    // Scan worker: the longest a window's first address waits before the window is sent
    // short of its 100 addresses.
    int scanBatchWaitMs = 1000;
    // Program log: the retry period of lines that could not be appended, and how long the
    // writer must go without lines before the lines dropped in a burst are counted.
    int logRetryMs = 200;
    int logBurstQuietMs = 200;

    static const Timeouts &current();
    static void shortenForTests();
    // For a test that needs one value of its own; call it before starting workers. The log's
    // writer takes its periods at once.
    static void replace(const Timeouts &values);
};
