/*
 * Wraps a body and an optional action bar in a sheet page whose close callback holds the
 * controller weakly, so closing after the controller is gone does nothing.
 */
#include "FleetSheet.h"

#include <QPointer>

#include "fleet/PcHomeController.h"
#include "ui/sheet/SheetPage.h"

QWidget *FleetSheet::page(PcHomeController *controller, const QString &titleKey, QWidget *body, QWidget *actionBar)
{
    SheetPage::Parts parts;
    parts.titleKey = titleKey;
    const QPointer<PcHomeController> owner(controller);
    parts.onClosed = [owner] {
        if (owner)
            owner->closeDialog();
    };
    parts.body = body;
    parts.actionBar = actionBar;
    return new SheetPage(parts);
}
