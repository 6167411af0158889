/*
 * Lets a test drive a controller without a real page. Most calls leave a trace in public lists and
 * counters that the test reads afterwards, while the file, folder and context menu requests are
 * ignored and their callbacks never run. Questions are answered before the call returns, so the
 * test sets the answers before it starts the action.
 */
#pragma once

#include "fleet/FleetView.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// A fleet page that records what the controller asked of it and answers as told: OK or
// Cancel to a confirmation, and the given administrator account (none: cancelled).
class RecordingFleetView : public FleetView
{
public:
    bool confirmAnswer = true;
    std::optional<AdminAccount> account;
    int accountAsked = 0;
    QStringList alerts; // "title|message"
    QStringList confirmations;
    QList<Sheet> openedSheets;
    int closedSheets = 0;
    QList<SnackBar> snackBars;
    QList<std::pair<int, int>> settingsShown;

    void alert(const QString &title, const QString &message) override { alerts.append(title + u'|' + message); }
    void confirm(const QString &title, const QString &message, const QString &, const QString &,
                 std::function<void(bool)> answer) override
    {
        confirmations.append(title + u'|' + message);
        // The question is recorded before it is answered, so one asked from inside the callback
        // comes after it in the list.
        answer(confirmAnswer);
    }
    void showSnackBar(const SnackBar &snackBar) override { snackBars.append(snackBar); }
    // Only the kind of sheet is kept, not the rest of the request.
    void openSheet(const SheetRequest &request) override { openedSheets.append(request.sheet); }
    void closeTopSheet() override { ++closedSheets; }
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)>) override {}
    void pickFolder(const QString &, std::function<void(const QString &)>) override {}
    void showContextMenu(const QPointF &, const QList<MenuItem> &, std::function<void(const QString &)>) override {}
    void showSettingsCategory(int page, int category) override { settingsShown.append({page, category}); }
    void askAdminAccount(std::function<void(std::optional<AdminAccount>)> answer) override
    {
        // Counted even when `account` is empty, so a test can tell a cancelled question from one
        // never asked.
        ++accountAsked;
        answer(account);
    }
};
