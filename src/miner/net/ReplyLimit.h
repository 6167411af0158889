#pragma once

#include <QtGlobal>

// The largest reply accepted from a miner, over TCP or HTTP. A real status reply is a few
// tens of kilobytes; anything near this bound is a fault or an attack, and reading on would
// let one miner exhaust the program's memory.
namespace ReplyLimit {

inline constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;

} // namespace ReplyLimit
