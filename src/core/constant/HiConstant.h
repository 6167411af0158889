#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include "core/model/AppSettingModel.h"
#include "core/model/KeyValueModel.h"

class FarmSettingsDocument;

// The constant option tables shared by the interface and the workers, the maker's two web
// addresses, and the farm settings document of the run. No instances.
//
// Every table is built at its first use (safe from any thread) and never changes. Unless a
// table says otherwise, a value is a translation key.
class HiConstant
{
public:
    using Option = KeyValueModel<QString>;

    HiConstant() = delete;

    // "1" -> "Tarsio", "2" -> "蚂蚁矿机": the label a machine record stores.
    static const QList<Option> &machineTypeListTxt();
    // The 14 fleet actions in toolbar order.
    static const QList<Option> &buttonListTxt();
    // The 27 column keys of the fleet table, in default order.
    static const QStringList &initialColumnOrder();
    // Power level -> work level sent to V410 controllers (values never shown).
    static const QList<Option> &powerLevelMappingListTxt();
    // Capture counts of a monitor-log run.
    static const QList<Option> &monitoringCycleListTxt();
    static const QList<Option> &triggerAttributeListTxt();
    static const QList<Option> &triggerConditionListTxt();
    static const QList<Option> &scheduleActionListTxt();
    static const QList<Option> &SCHEDULE_WEEK_LIST();
    // Values shown as they are, not translated.
    static const QList<Option> &languageDropdownItems();

    // The value of the first item with that key, or nothing.
    static std::optional<QString> valueOf(const QList<Option> &table, QStringView key);

    // The maker's home and support pages. Settings of the installation: the value stored
    // under homePageUrlKey / supportPageUrlKey when it is a valid http(s) address, else
    // the default.
    static QUrl varnel_home_url();
    static QUrl varnel_after_url();
    static const QString homePageUrlKey;
    static const QString supportPageUrlKey;
    static const QString defaultHomePageUrl;
    static const QString defaultSupportPageUrl;

    // The farm settings document of the run: read from "setting_key_" at the first call
    // (the default farm "My Farm" made and stored when nothing is stored, or when the
    // stored text cannot be read) and the same object ever after. UI thread only.
    static FarmSettingsDocument &settingDocument();
    // The model of settingDocument(); callers may change it in place and then save the
    // document.
    static AppSettingModel &getSettingConfig();
    // Stores the whole document under "setting_key_"; the cached document is not changed.
    static void setSettingConfig(const AppSettingModel &document);
};
