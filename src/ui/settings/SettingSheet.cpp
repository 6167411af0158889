/*
 * Turns a page description into a modal sheet. open() maps the page's widths and closing rules to
 * sheet options and passes on a factory, which calls build() to wrap the form in a titled page.
 */
#include "SettingSheet.h"

#include <QPointer>

#include "settings/PcSettingController.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

QWidget *SettingSheet::build(PcSettingController *controller, const Page &page)
{
    SheetPage::Parts parts;
    parts.titleKey = page.titleKey;
    if (page.reset) {
        // If the controller is destroyed before the sheet closes, the guard turns null and the
        // reset is skipped.
        QPointer<PcSettingController> guard(controller);
        parts.onClosed = [guard, reset = page.reset] {
            if (guard)
                (guard->*reset)();
        };
    }
    parts.body = page.body(controller);
    if (!page.bodyName.isEmpty())
        parts.body->setObjectName(page.bodyName);
    return new SheetPage(parts);
}

void SettingSheet::open(QWidget *context, PcSettingController *controller, const Page &page)
{
    ModalSheet::Options options;
    options.bounds.minDialogWidth = page.minWidth;
    options.bounds.maxDialogWidth = page.maxWidth;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    if (page.closesWithController)
        options.owner = controller;
    if (page.closesOnBarrier) {
        QPointer<QWidget> guard(context);
        const auto back = [guard] {
            if (guard)
                ModalSheet::closeTop(guard);
        };
        options.onBarrierTap = back;
        options.onDismissDrag = back;
    }
    // The factory keeps its own copy of page, because NamedSettingSheet passes a temporary that
    // ends with the open() call.
    ModalSheet::show(context, [controller, page] { return build(controller, page); }, options);
}
