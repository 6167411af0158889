#pragma once

#include "core/util/Result.h"

#include <QString>

class HiCache;
class OperatorAlerts;

// A stored preference that cannot be read is never taken as absent: before a default
// replaces it, its text is copied under a backup key and the operator is told, once per
// key and run, in the interface language.
class UnreadablePreference
{
public:
    // Copies the value of `key` as the file holds it under `backupKey` and raises the alert
    // with `reason`. When the copy fails the value must stay where it is; the alert then
    // says so, and the result carries the failure.
    static Result<void> keepAside(HiCache &cache, const QString &key, const QString &backupKey,
                                  const QString &reason, OperatorAlerts &alerts);
};
