#pragma once

#include "core/model/KeyValueModel.h"
#include "core/security/AdminAccountPrompt.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

// What the fleet controller asks of its page. The controller never opens a widget itself;
// the page implements this, and tests hand the controller a fake. Every answer comes back
// through a callback, never through a nested event loop, so a callback may run after the
// controller is gone: callers guard themselves (QPointer).
class FleetView : public AdminAccountView
{
public:
    // The operation sheets the controller opens.
    enum class Sheet {
        Busy,
        ChangePool,
        ChangeIp,
        Upgrade,
        SwitchMode,
        SendCommand,
        MonitorLog,
        MachineDetail,
    };

    // Size bounds of a sheet, in logical pixels and shares of the window's height. A sheet
    // closes only by its close button or its operation, never by a tap outside or a drag.
    struct SheetRequest
    {
        Sheet sheet = Sheet::Busy;
        double minWidth = 400;
        double maxWidth = 560;
        double maxHeightShare = 0.9;
        double minHeightShare = 0;
        qint64 recordId = -1; // the machine of a detail sheet
    };

    // A floating message with a close icon, optionally with one action button.
    struct SnackBar
    {
        QString text;
        double width = 800;
        QString actionLabel; // empty: no action
        std::function<void()> action;
        std::function<void()> closed; // after it closed, for any reason
    };

    using MenuItem = KeyValueModel<QString>; // key and label

    virtual ~FleetView() = default;

    // An alert with an OK button.
    virtual void alert(const QString &title, const QString &message) = 0;
    // An alert that stands alone: it takes the place of a notice of the same title still open.
    virtual void notice(const QString &title, const QString &message) { alert(title, message); }
    // An OK/Cancel confirmation; `answer` gets true for OK only (Cancel or closing: false).
    virtual void confirm(const QString &title, const QString &message, const QString &okLabel,
                         const QString &cancelLabel, std::function<void(bool ok)> answer) = 0;
    virtual void showSnackBar(const SnackBar &snackBar) = 0;
    virtual void openSheet(const SheetRequest &request) = 0;
    // Closes the top-most sheet or dialog; nothing when none is open.
    virtual void closeTopSheet() = 0;
    // `picked` gets the chosen path, or an empty text when the operator cancels. The
    // extensions narrow the dialog; the caller still checks what was picked.
    virtual void pickFile(const QString &title, const QStringList &extensions,
                          std::function<void(const QString &path)> picked) = 0;
    virtual void pickFolder(const QString &title, std::function<void(const QString &path)> picked) = 0;
    // The loading overlay: blocks input at once and shows the busy indicator; after delayMs
    // the success mark; after delayMs hides it and lets input through again. A page
    // without an overlay ignores them.
    virtual void showLoading() {}
    virtual void showSuccess(int delayMs) { Q_UNUSED(delayMs) }
    virtual void dismissLoading(int delayMs) { Q_UNUSED(delayMs) }
    // A popup menu at a position on the screen; `chosen` gets the chosen item's key, and
    // nothing is called when the menu closes without a choice.
    virtual void showContextMenu(const QPointF &position, const QList<MenuItem> &items,
                                 std::function<void(const QString &key)> chosen) = 0;
    // Turns the desktop console to its settings page (shell page `page`) at settings category
    // `category`. A page without a settings console stays where it is.
    virtual void showSettingsCategory(int /*page*/, int /*category*/) {}
    // The settings console's General panel shows a monitor log's progress in percent (0 when
    // none runs) and its stop button while one runs; its controller is registered when none
    // is. A page without a settings console ignores it.
    virtual void showMonitorLogProgress(double /*percent*/) {}
    // A page that cannot ask for the administrator account answers as a Cancel would:
    // nothing that needs the account is sent.
    void askAdminAccount(std::function<void(std::optional<AdminAccount>)> answer) override { answer(std::nullopt); }
};
