/*
 * Names the parts of the settings screen that can be redrawn separately; the controller passes
 * them to update() in a list. As inline variables they are one shared object each, however many
 * sources include them.
 */
#pragma once

#include <QString>

// The update ids the settings controller announces and the settings screen listens to.
namespace SettingUpdateIds {

inline const QString pcSetting = QStringLiteral("pc_setting");
inline const QString leftNav = QStringLiteral("left_nav");
inline const QString basicSetting = QStringLiteral("basic_setting");
inline const QString placeSetting = QStringLiteral("place_setting");
inline const QString scanIpSetting = QStringLiteral("scan_ip_setting");
inline const QString poolSetting = QStringLiteral("pool_setting");
inline const QString warningSetting = QStringLiteral("warning_setting");
inline const QString scheduleSetting = QStringLiteral("schedule_setting");
inline const QString loginCredentialsSetting = QStringLiteral("login_credentials_setting");
// Covers the open trigger sheet; the list of stored triggers is redrawn through warningSetting.
inline const QString triggerSheetPage = QStringLiteral("trigger_sheet_page");

} // namespace SettingUpdateIds
