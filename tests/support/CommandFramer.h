#pragma once

#include <QByteArray>

// Commands come with no terminator, so the test miner decides where one ends: an exact known
// command, a JSON object whose braces balance, a firmware packet as long as its header says,
// or, for anything else, a short pause after the last byte.
class CommandFramer
{
public:
    enum class Verdict {
        Complete,
        WaitForIdle,
    };

    static constexpr int idleGapMs = 30;

    static Verdict judge(const QByteArray &received);
};
