#pragma once

#include <QString>

struct FakeMinerState;

// An Antminer: JSON replies to the JSON commands the program sends it, an error object to
// anything else. answer() applies what a command changes to the state.
class AntminerReplies
{
public:
    static QString answer(FakeMinerState &state, const QString &command);
    static QString errorStatus(const FakeMinerState &state);

    static QString stats(const FakeMinerState &state);
    static QString pools(const FakeMinerState &state);
};
