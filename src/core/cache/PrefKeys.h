#pragma once

#include <QString>

// Every preference key of the program. What the simple ones read as while absent is in
// Preferences' table.
namespace PrefKeys {

// Text: the farm settings document (JSON).
inline const QString settingKey = QStringLiteral("setting_key_");
// Text: "zh" or "en"; absent means English.
inline const QString i18nKey = QStringLiteral("i18n_key_");
// Integer: 1 = °C, 2 = °F; read by one rule in Preferences::tempUnit().
inline const QString tempUnitKey = QStringLiteral("tempUnitKey");
// Text: the theme mode, "light", "dark" or "system"; absent: the system's.
inline const QString themeModeKey = QStringLiteral("theme_mode_");
// Boolean: the auto-scan switch.
inline const QString enableLoopKey = QStringLiteral("enableLoopKey");
// Integer: auto-scan interval in minutes.
inline const QString autoScanIntervalKey = QStringLiteral("autoScanIntervalKey");
// Integer: scan thread count.
inline const QString threadCountIntervalKey = QStringLiteral("threadCountIntervalKey");
// Text: seconds between requests, always written with a fraction ("0.2", "1.0").
inline const QString threadDelayIntervalKey = QStringLiteral("threadDelayIntervalKey");
// Text: JSON arrays of pool presets, alert triggers and schedules; absent or empty: none.
inline const QString poolSettingKey = QStringLiteral("poolSettingKey");
inline const QString triggerSettingKey = QStringLiteral("triggerSettingKey");
inline const QString scheduleSettingKey = QStringLiteral("scheduleSettingKey");
// Text: the JSON object of the fleet table's optional columns.
inline const QString customColumnKey = QStringLiteral("customColumnKey");
// List of texts: the fleet table's column keys in display order.
inline const QString columnOrderKey = QStringLiteral("columnOrderKey");
// Texts: the miners' administrator account; the password in protected form. Absent: unset.
inline const QString adminUserKey = QStringLiteral("adminUserKey");
inline const QString adminPasswordKey = QStringLiteral("adminPasswordKey");
// List of texts: the database files this profile has made ("machine_log_table.db"), so a
// start that finds one gone tells the operator instead of making an empty one unnoticed.
inline const QString madeDatabasesKey = QStringLiteral("madeDatabasesKey");

} // namespace PrefKeys
