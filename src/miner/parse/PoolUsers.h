#pragma once

#include <QString>

#include <array>
#include <optional>

// The users of a miner's first, second and third pool, as its pools reply gave them; a
// pool the reply did not give leaves its user absent.
using PoolUsers = std::array<std::optional<QString>, 3>;

// The pools a miner's pools reply listed, as the alarm evaluation compares them: their
// users, or nothing when the reply did not come or could not be read.
using ListedPools = std::optional<PoolUsers>;

// `readError` is what reading the non-empty `reply` into `users` failed with, if anything.
inline ListedPools listedPools(const QString &reply, const std::optional<QString> &readError, const PoolUsers &users)
{
    if (reply.isEmpty() || readError)
        return std::nullopt;
    return users;
}
