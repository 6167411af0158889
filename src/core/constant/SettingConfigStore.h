#pragma once

#include <QString>

#include "core/model/AppSettingModel.h"
#include "core/util/Result.h"

class HiCache;
class OperatorAlerts;

// Reads and writes the farm settings document under "setting_key_" of one preferences
// store. HiConstant keeps the document it reads first for the whole run.
class SettingConfigStore
{
public:
    // Where a stored document that cannot be read is kept before the default replaces it.
    static const QString backupKey;

    // Unreadable documents are raised to the program's alerts, or to `alerts`.
    explicit SettingConfigStore(HiCache &cache);
    SettingConfigStore(HiCache &cache, OperatorAlerts &alerts);

    // The stored document; when nothing is stored, the default document, which is stored.
    // A stored value that is not a readable document (half a JSON text, a value of another
    // type) is logged, kept under backupKey, raised to the operator and replaced by the default.
    AppSettingModel load();
    Result<void> save(const AppSettingModel &document);

    // One farm "My Farm" with a new dashed UUID, current; no segments, no custom fields.
    static AppSettingModel defaultDocument();

private:
    AppSettingModel _replaceUnreadable(const QString &error);
    AppSettingModel _storeDefault();

    HiCache &m_cache;
    OperatorAlerts &m_alerts;
};
