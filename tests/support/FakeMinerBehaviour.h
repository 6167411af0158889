#pragma once

#include <QString>

#include <optional>

// How one simulated miner treats the connections it accepts. The defaults answer every command
// at once, in one piece.
struct FakeMinerBehaviour
{
    enum class Answer {
        Normal,
        Never,             // reads the command, then stays silent with the connection open
        CloseAtOnce,       // closes each connection as soon as it is accepted
        Refuse,            // nothing listens: connections are refused
        PartialThenSilent, // sends the first half of the reply, then stays silent
        ErrorStatus,       // answers with an error status (STATUS=E) and changes no state
        Flood,             // streams filler text: `floodBytes` of it then a normal close, or without end
        ResetMidway,       // sends the first half of the reply, then resets the connection
    };

    enum class Nuls {
        None,
        Inside, // NUL characters at the start, in the middle and at the end of the reply
        Only,   // the reply is made of NUL characters only
    };

    Answer answer = Answer::Normal;
    int delayMs = 0;     // pause before the first byte of a reply
    int chunkBytes = 0;  // > 0: the reply goes out in pieces of this many bytes...
    int chunkGapMs = 5;  // ...this far apart
    Nuls nuls = Nuls::None;
    int closeFirst = 0;  // the next n connections are closed at once, then `answer` applies
    qint64 floodBytes = 0; // Flood: how much to send; 0 streams until the client goes
    std::optional<QString> fixedReply; // every command gets this text instead of its reply
    int dropAfterPackets = -1; // >= 0: once this many firmware packets came, connections close at once
    // New connections wait unaccepted (a client's connect still succeeds) until a behaviour
    // without it is set: a miner held back for as long as a test needs. FakeFarm's
    // hasWaitingConnection() tells whether a client waits.
    bool held = false;
};
