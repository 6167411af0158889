/*
 * Every override appends one text entry, a tag plus any arguments, to the same list, so a test can
 * check what was asked and in which order, or filter by a tag such as "alert:".
 */
#pragma once

#include "core/cache/Preferences.h"
#include "settings/PcSettingView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Records what the settings controller asks of its screen. A confirmation is answered
// at once with `confirmAnswer`, or kept for the test to answer when `holdConfirm` is set.
class FakeSettingView : public PcSettingView
{
public:
    void confirmDelete(const QString &messageKey, std::function<void(bool)> answer) override
    {
        // Recorded before the answer runs, so view calls made from inside the answer are listed
        // after the confirmation.
        calls.append(QStringLiteral("confirm:") + messageKey);
        if (holdConfirm)
            pendingAnswer = std::move(answer);
        else
            answer(confirmAnswer);
    }
    // Title key "a" with message "b" is recorded as "alert:a/b".
    void alert(const QString &titleKey, const QString &message) override
    {
        calls.append(QStringLiteral("alert:") + titleKey + QLatin1Char('/') + message);
    }
    void showLoading() override { calls.append(QStringLiteral("loading")); }
    void showSuccess(int delayMs) override { calls.append(QStringLiteral("success:%1").arg(delayMs)); }
    void dismissLoading(int delayMs) override { calls.append(QStringLiteral("dismiss:%1").arg(delayMs)); }
    void closeSheet() override { calls.append(QStringLiteral("closeSheet")); }
    void openFolder(const QString &path) override { calls.append(QStringLiteral("open:") + path); }
    void applyTheme(ConfigService::ThemeMode mode) override
    {
        calls.append(QStringLiteral("theme:") + Preferences::themeModeText(mode));
    }

    QStringList calls;
    bool confirmAnswer = true;
    bool holdConfirm = false;
    // Empty until a confirmation is held, and calling it then throws std::bad_function_call. A
    // second held confirmation overwrites the first, which then stays unanswered.
    std::function<void(bool)> pendingAnswer;
};
