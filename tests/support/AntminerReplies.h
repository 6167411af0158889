#pragma once

#include <QString>

struct FakeMinerState;

// An Antminer: JSON replies to the JSON commands the program sends it, the text error
// status of an unknown command to every ascset command (it has no LED query or switch on
// this port), an error object to anything else. answer() applies what a command changes to
// the state. A miner with `classicApi` answers stats and pools in the classic shape.
class AntminerReplies
{
public:
    static QString answer(FakeMinerState &state, const QString &command);
    static QString errorStatus(const FakeMinerState &state);
    static QString textErrorStatus(const FakeMinerState &state);

    static QString stats(const FakeMinerState &state);
    static QString pools(const FakeMinerState &state);
    static QString classicStats(const FakeMinerState &state);
    static QString classicPools(const FakeMinerState &state);
};
