/*
 * Serves fixed key/value tables, two configurable web addresses and the run's single farm settings
 * document. Each table is a function-local static handed out by reference, so callers share one
 * copy and look entries up by key through valueOf. The addresses are read from the cache on each
 * call, with a built-in default behind them. The settings document is built on first use and then
 * shared, while setSettingConfig goes around it and writes straight to the store.
 */
#include "core/constant/HiConstant.h"

#include <optional>

#include "core/cache/HiCache.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/constant/SettingConfigStore.h"

namespace {

using Option = HiConstant::Option;

// Both texts must be null-terminated UTF-16, because fromUtf16 is given no length and reads up to
// the terminator. It copies them, so the entry does not depend on the literals.
Option option(const char16_t *key, const char16_t *value)
{
    return {QString::fromUtf16(key), QString::fromUtf16(value)};
}

// The stored text is read afresh each time, so a changed setting takes effect at the next call
// without a restart.
QUrl configuredUrl(const QString &key, const QString &fallback)
{
    const std::optional<QString> stored = HiCache::getInstance().get<QString>(key);
    if (stored) {
        const QUrl url(*stored, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (url.isValid() && !url.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return url;
    }
    return QUrl(fallback);
}

} // namespace

// These four strings are built during static initialisation, unlike the tables, so initialisers in
// other source files must not rely on them.
const QString HiConstant::homePageUrlKey = QStringLiteral("varnelHomeUrlKey");
const QString HiConstant::supportPageUrlKey = QStringLiteral("varnelAfterUrlKey");
const QString HiConstant::defaultHomePageUrl = QStringLiteral("https://www.varnel.com/");
const QString HiConstant::defaultSupportPageUrl = QStringLiteral("https://www.varnel.com/support/");

const QList<Option> &HiConstant::machineTypeListTxt()
{
    static const QList<Option> table{
        option(u"1", u"Tarsio"),
        option(u"2", u"蚂蚁矿机"),
    };
    return table;
}

const QList<Option> &HiConstant::buttonListTxt()
{
    // Keys identify the actions and positions only set the order: key "7" stands fourth. Find an
    // entry by key, never by index, and keep a key unchanged when moving its row.
    static const QList<Option> table{
        option(u"1", u"开灯"),
        option(u"2", u"关灯"),
        option(u"3", u"重启"),
        option(u"7", u"更改矿池"),
        option(u"9", u"升级"),
        option(u"4", u"更改IP"),
        option(u"8", u"设为DHCP"),
        option(u"10", u"设为STATIC"),
        option(u"11", u"睡眠"),
        option(u"13", u"唤醒"),
        option(u"5", u"切换模式"),
        option(u"12", u"日志监控"),
        option(u"6", u"发送指令"),
        option(u"14", u"导出"),
    };
    return table;
}

const QStringList &HiConstant::initialColumnOrder()
{
    static const QStringList order{
        QStringLiteral("id"),
        QStringLiteral("sequence"),
        QStringLiteral("ip"),
        QStringLiteral("elapsed"),
        QStringLiteral("ghsspd"),
        QStringLiteral("ghsavg"),
        QStringLiteral("temp"),
        QStringLiteral("tmax"),
        QStringLiteral("tavg"),
        QStringLiteral("worker"),
        QStringLiteral("pool"),
        QStringLiteral("protocol"),
        QStringLiteral("workmode"),
        QStringLiteral("dna"),
        QStringLiteral("type"),
        QStringLiteral("updateAt"),
        QStringLiteral("status"),
        QStringLiteral("fanr"),
        QStringLiteral("fanstatus"),
        QStringLiteral("ps"),
        QStringLiteral("ver"),
        QStringLiteral("mtmax"),
        QStringLiteral("bootby"),
        QStringLiteral("mask"),
        QStringLiteral("gateway"),
        QStringLiteral("cpu"),
        QStringLiteral("machineType"),
    };
    return order;
}

const QList<Option> &HiConstant::powerLevelMappingListTxt()
{
    // Keys have gaps, so they cannot be computed from the position. Keys "1" to "4" give negative
    // levels and "11" to "15" give the key minus ten, so "12" gives "2", while "5" has no entry.
    static const QList<Option> table{
        option(u"1", u"-1"),
        option(u"2", u"-2"),
        option(u"3", u"-3"),
        option(u"4", u"-4"),
        option(u"11", u"1"),
        option(u"12", u"2"),
        option(u"13", u"3"),
        option(u"14", u"4"),
        option(u"15", u"5"),
        option(u"16", u"16"),
    };
    return table;
}

const QList<Option> &HiConstant::monitoringCycleListTxt()
{
    // The counts are held as text, so a caller that needs a number has to convert the value, not
    // the key: key "3" stands for 500.
    static const QList<Option> table{
        option(u"1", u"50"),
        option(u"2", u"200"),
        option(u"3", u"500"),
        option(u"4", u"1000"),
        option(u"5", u"2000"),
        option(u"6", u"5000"),
        option(u"7", u"9000"),
    };
    return table;
}

const QList<Option> &HiConstant::triggerAttributeListTxt()
{
    static const QList<Option> table{
        option(u"1", u"矿池"),
        option(u"2", u"环境温度"),
    };
    return table;
}

const QList<Option> &HiConstant::triggerConditionListTxt()
{
    static const QList<Option> table{
        option(u"1", u"大于"),
        option(u"2", u"小于"),
        option(u"3", u"等于"),
        option(u"4", u"不等于"),
    };
    return table;
}

const QList<Option> &HiConstant::scheduleActionListTxt()
{
    static const QList<Option> table{
        option(u"1", u"睡眠"),
        option(u"2", u"唤醒"),
    };
    return table;
}

const QList<Option> &HiConstant::SCHEDULE_WEEK_LIST()
{
    // Monday is "1" and Sunday "7", numbers that CronExpression also accepts in its day-of-week
    // field.
    static const QList<Option> table{
        option(u"1", u"周一"),
        option(u"2", u"周二"),
        option(u"3", u"周三"),
        option(u"4", u"周四"),
        option(u"5", u"周五"),
        option(u"6", u"周六"),
        option(u"7", u"周日"),
    };
    return table;
}

const QList<Option> &HiConstant::languageDropdownItems()
{
    static const QList<Option> table{
        option(u"zh", u"中文"),
        option(u"en", u"English"),
        option(u"system", u"System"),
    };
    return table;
}

std::optional<QString> HiConstant::valueOf(const QList<Option> &table, QStringView key)
{
    // Keys are compared as exact text, so "1" is found but "01" is not. The value comes back as a
    // copy.
    for (const Option &item : table) {
        if (item.key == key)
            return item.value;
    }
    return std::nullopt;
}

QUrl HiConstant::varnel_home_url()
{
    return configuredUrl(homePageUrlKey, defaultHomePageUrl);
}

QUrl HiConstant::varnel_after_url()
{
    return configuredUrl(supportPageUrlKey, defaultSupportPageUrl);
}

FarmSettingsDocument &HiConstant::settingDocument()
{
    // The object belongs to the thread that makes the first call, as any QObject does, and it
    // keeps a reference to the cache, which must outlive it.
    static FarmSettingsDocument document(HiCache::getInstance());
    return document;
}

AppSettingModel &HiConstant::getSettingConfig()
{
    // This is a live reference, so an edit is seen at once by every holder but reaches the store
    // only through the document's save().
    return settingDocument().model();
}

void HiConstant::setSettingConfig(const AppSettingModel &document)
{
    // A later save() of the shared document writes its own model over what is stored here.
    SettingConfigStore(HiCache::getInstance()).save(document);
}
