/*
 * Loads and saves the farm settings as one JSON text in the preferences cache. Loading falls
 * through three outcomes: a decoded document, a fresh default when the key is absent, or a backup
 * followed by the default when the value cannot be read. The backup has to come before the default
 * is stored, since both concern the same key.
 */
#include "core/constant/SettingConfigStore.h"

#include <optional>

#include <QUuid>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/cache/UnreadablePreference.h"
#include "core/log/OperatorAlerts.h"
#include "core/log/Logger.h"
#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

const QString SettingConfigStore::backupKey = QStringLiteral("setting_key_backup");

SettingConfigStore::SettingConfigStore(HiCache &cache)
    : SettingConfigStore(cache, OperatorAlerts::instance())
{
}

SettingConfigStore::SettingConfigStore(HiCache &cache, OperatorAlerts &alerts)
    : m_cache(cache)
    , m_alerts(alerts)
{
}

AppSettingModel SettingConfigStore::defaultDocument()
{
    // The same farm goes into the list and becomes the current one, so their ids agree. Each call
    // makes a new id, so two defaults are never interchangeable.
    const Place farm{QUuid::createUuid().toString(QUuid::WithoutBraces),
                     QStringLiteral("My Farm"),
                     std::nullopt};
    AppSettingModel document;
    document.usageModel = 0;
    document.placeList = QList<Place>{farm};
    document.currentPlace = farm;
    // Empty collections are set explicitly, so they are present rather than unset.
    document.networkSegmentMap = NetworkSegmentMap();
    document.fieldList = QList<CustomField>();
    return document;
}

AppSettingModel SettingConfigStore::load()
{
    const std::optional<QString> stored = m_cache.get<QString>(PrefKeys::settingKey);
    if (!stored) {
        // Present but not a text: a hand edit lost the text's quotes.
        if (m_cache.contains(PrefKeys::settingKey))
            return _replaceUnreadable(QStringLiteral("the stored value is not a text"));
        return _storeDefault();
    }

    logger.i(QStringLiteral(u"初始化AppSettingModel ") + *stored);
    const nlohmann::ordered_json json = JsonMembers::parse(*stored);
    // Parsing reports bad input through a discarded value, which has to be ruled out before
    // decoding.
    if (json.is_discarded())
        return _replaceUnreadable(QStringLiteral("not valid JSON"));
    Result<AppSettingModel> document = AppSettingModel::decode(json);
    if (!document)
        return _replaceUnreadable(document.error());
    return std::move(document).value();
}

Result<void> SettingConfigStore::save(const AppSettingModel &document)
{
    const nlohmann::ordered_json json = document.toJson();
    logger.i(QStringLiteral(u"设定AppSetting的值: ") + RecordPrinter::print(json));
    // The JSON is stored as a text value, which is the type load() asks for.
    return m_cache.setString(PrefKeys::settingKey, JsonMembers::dump(json));
}

AppSettingModel SettingConfigStore::_replaceUnreadable(const QString &error)
{
    logger.i(QStringLiteral(u"[getSettingConfig] 读取设定出现异常 - ") + error
             + QStringLiteral(u", 已备份到 ") + backupKey);
    // Without a copy aside the stored value is left as it is, so nothing is lost.
    if (const Result<void> kept = UnreadablePreference::keepAside(m_cache, PrefKeys::settingKey, backupKey, error, m_alerts);
        !kept) {
        logger.i(QStringLiteral(u"[getSettingConfig] 备份设定失败 - ") + kept.error());
        // This default is not stored, so the next load meets the same unreadable value and makes a
        // farm with another id.
        return defaultDocument();
    }
    return _storeDefault();
}

AppSettingModel SettingConfigStore::_storeDefault()
{
    // One object is both stored and returned; a second defaultDocument() call would give the run a
    // different farm id from the stored one.
    AppSettingModel document = defaultDocument();
    logger.i(QStringLiteral(u"初始化AppSettingModel ") + document.toString());
    // A default that cannot be stored is still used this run; the cache has told the operator.
    (void)save(document);
    return document;
}
