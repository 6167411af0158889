#pragma once

#include "core/service/ConfigService.h"

#include <QString>

#include <functional>

// What the settings controller asks of the screen that shows it. Every answer comes back
// through a callback, never through a nested event loop, so the controller stays usable
// (and testable) without widgets.
class PcSettingView
{
public:
    virtual ~PcSettingView() = default;

    // The settings console's delete confirmation: title "确认删除", the given message key
    // (both shown translated), "取消" and "确定". Calls answer(true) only for "确定"; any
    // other way of closing the dialog answers false.
    virtual void confirmDelete(const QString &messageKey, std::function<void(bool)> answer) = 0;

    // An alert with one OK button: the title is translated, the message is shown as written.
    virtual void alert(const QString &titleKey, const QString &message) = 0;

    // The loading overlay: blocks input at once and shows the busy indicator.
    virtual void showLoading() = 0;
    // After delayMs, the success mark for two seconds.
    virtual void showSuccess(int delayMs) = 0;
    // After delayMs, hides the overlay and lets input through again.
    virtual void dismissLoading(int delayMs) = 0;

    // Closes the editor sheet on top, when one is open.
    virtual void closeSheet() = 0;

    // Asks the system's file browser to show the folder.
    virtual void openFolder(const QString &path) = 0;

    // Switches the application's theme at once; the theme facility keeps the choice.
    virtual void applyTheme(ConfigService::ThemeMode mode) = 0;
};
