#pragma once

#include <QString>

// File names built from farm or miner data: every character other than a letter, a digit,
// " ", "-", "_" or "." becomes "_", so no separator, drive letter or control character can
// reach the path and the file stays inside the folder it is joined to.
namespace SafeFileName {

QString reduce(QString name);

} // namespace SafeFileName
