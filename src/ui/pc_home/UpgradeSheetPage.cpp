/*
 * Puts an UpgradeWidget into a body with margins and hands it, with a title and a close handler,
 * to a SheetPage.
 */
#include "UpgradeSheetPage.h"

#include "fleet/PcHomeController.h"
#include "ui/pc_home/UpgradeWidget.h"
#include "ui/sheet/SheetPage.h"

#include <QPointer>
#include <QVBoxLayout>

QWidget *UpgradeSheetPage::build(PcHomeController *controller)
{
    const QPointer<PcHomeController> owner(controller);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("upgrade_sheet_page"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 5, 20, 30);
    layout->addWidget(new UpgradeWidget(controller, body));

    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"升级");
    // The guard lets the page outlive the controller; closing then does nothing here.
    parts.onClosed = [owner] {
        if (owner)
            owner->closeDialog();
    };
    parts.body = body;
    return new SheetPage(parts);
}
