#pragma once

#include <QString>

#include <array>
#include <optional>

// The users of a miner's first, second and third pool, as its pools reply gave them; a
// pool the reply did not give leaves its user absent.
using PoolUsers = std::array<std::optional<QString>, 3>;
