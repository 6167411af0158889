#include "LoginCredentialsSettingsSheetPage.h"

#include <QPointer>

#include "settings/PcSettingController.h"
#include "ui/settings/LoginCredentialsSettingsWidget.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

QWidget *LoginCredentialsSettingsSheetPage::build(PcSettingController *controller)
{
    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"新增");
    QPointer<PcSettingController> guard(controller);
    parts.onClosed = [guard] {
        if (guard)
            guard->resetLoginCredentialsSheetPage();
    };
    parts.body = new LoginCredentialsSettingsWidget(controller);
    parts.body->setObjectName(QStringLiteral("login_credentials_settings_sheet_page"));
    return new SheetPage(parts);
}

void LoginCredentialsSettingsSheetPage::open(QWidget *context, PcSettingController *controller)
{
    ModalSheet::Options options;
    options.bounds.minDialogWidth = 500;
    options.bounds.maxDialogWidth = 500;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    ModalSheet::show(context, [controller] { return build(controller); }, options);
}
