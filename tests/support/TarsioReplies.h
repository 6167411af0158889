#pragma once

#include <QString>

struct FakeMinerState;

// The maker's miner: its replies to the commands the program sends, in the syntax the reply
// parsers read. answer() applies what a command changes to the state.
class TarsioReplies
{
public:
    static QString answer(FakeMinerState &state, const QString &command);
    static QString errorStatus(const FakeMinerState &state, const QString &command);

    static QString estats(const FakeMinerState &state);
    static QString version(const FakeMinerState &state);
    static QString pools(const FakeMinerState &state);
    static QString network(const FakeMinerState &state);
};
