#pragma once

#include <QString>
#include <QStringList>

// File names built from farm or miner data. Each part has every character other than a
// letter, a digit, " ", "-", "_" or "." replaced by "_", so no separator, drive letter or
// control character can reach the path and the file stays inside the folder it is joined
// to. A part longer than maxPartBytes (in UTF-8) keeps its head and ends in "~" and a hash
// of the whole part: a file system takes at most 255 bytes per name, and two miners whose
// long values differ only at the end still get files of their own.
namespace SafeFileName {

inline constexpr qsizetype maxPartBytes = 56;

// The parts joined with "_", then the extension (with its dot) as it is.
QString join(const QStringList &parts, const QString &extension);

} // namespace SafeFileName
