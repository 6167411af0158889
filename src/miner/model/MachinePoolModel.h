/*
 * Holds one pool entry as optional members: figures are kept as text like the names, and only the
 * four flags are typed as booleans. fromJson yields either a filled model or a failure, while
 * toJson and toString only read the members.
 */
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "core/util/Result.h"

// One entry of a maker's miner's pools reply.
class MachinePoolModel
{
public:
    std::optional<QString> pool;
    std::optional<QString> url;
    std::optional<QString> status;
    std::optional<QString> priority;
    std::optional<QString> quota;
    std::optional<QString> longPoll;
    std::optional<QString> getworks;
    // The counters stay text, so a caller has to parse them before adding or comparing them as
    // numbers.
    std::optional<QString> accepted;
    std::optional<QString> rejected;
    std::optional<QString> works;
    std::optional<QString> discarded;
    std::optional<QString> stale;
    std::optional<QString> getFailures;
    std::optional<QString> remoteFailures;
    std::optional<QString> user;
    std::optional<QString> lastShareTime;
    std::optional<QString> diff1Shares;
    std::optional<QString> proxyType;
    std::optional<QString> proxy;
    std::optional<QString> difficultyAccepted;
    std::optional<QString> difficultyRejected;
    std::optional<QString> difficultyStale;
    std::optional<QString> lastShareDifficulty;
    std::optional<QString> workDifficulty;
    // For a flag, empty is a third state beside true and false, so test for a value before reading
    // it.
    std::optional<bool> hasStratum;
    std::optional<bool> stratumActive;
    std::optional<QString> stratumUrl;
    std::optional<QString> stratumDifficulty;
    std::optional<bool> hasVmask;
    std::optional<bool> hasGbt;
    std::optional<QString> bestShare;
    std::optional<QString> poolRejected;
    std::optional<QString> poolStale;
    std::optional<QString> badWork;
    std::optional<QString> currentBlockHeight;
    std::optional<QString> currentBlockVersion;

    // Every member but the four flags becomes its text form ("null" when absent); a flag is a
    // boolean or absent, any other value fails the entry.
    static Result<MachinePoolModel> fromJson(const nlohmann::json &object);
    // Uses the reply's own keys, such as "Long Poll" for longPoll, and writes null for an empty
    // member.
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    // An empty member differs from one holding the text "null", though toString prints both alike.
    bool operator==(const MachinePoolModel &) const = default;
};
