/*
 * Copies a preference's raw text to a backup key, then raises an alert whose wording depends on
 * whether the copy succeeded. The original key is left untouched, so the caller must check the
 * result before overwriting it.
 */
#include "core/cache/UnreadablePreference.h"

#include "core/cache/HiCache.h"
#include "core/i18n/Translator.h"
#include "core/log/OperatorAlerts.h"

Result<void> UnreadablePreference::keepAside(HiCache &cache, const QString &key, const QString &backupKey,
                                             const QString &reason, OperatorAlerts &alerts)
{
    const Result<void> kept = cache.setString(backupKey, cache.rawText(key));
    const Translator &texts = Translator::instance();
    // The alert's identifier contains the key, so different unreadable keys each get their own
    // alert.
    alerts.raiseOnce(QStringLiteral("unreadable ") + key,
                     kept ? texts.translate(QStringLiteral(u"已保存的设置无法读取"),
                                            {{QStringLiteral("backup"), backupKey}, {QStringLiteral("reason"), reason}})
                          : texts.translate(QStringLiteral(u"已保存的设置无法读取也无法备份"),
                                            {{QStringLiteral("key"), key}, {QStringLiteral("reason"), reason}}));
    return kept;
}
