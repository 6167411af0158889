/*
 * Describes the account sheet as a set of values: title, body factory, reset function and width.
 */
#include "AdminAccountSheetPage.h"

#include "core/i18n/Translator.h"
#include "settings/PcSettingController.h"
#include "ui/settings/AdminAccountSettingsWidget.h"

SettingSheet::Page AdminAccountSheetPage::page()
{
    SettingSheet::Page page;
    // No translation key fits: the title follows the language at the opening.
    page.titleKey = Translator::instance().inLanguage(QStringLiteral(u"矿机管理员账户"),
                                                      QStringLiteral("Miner administrator account"));
    // A factory, so the form is created when called; the new widget has no parent yet, and the
    // caller has to place it.
    page.body = [](PcSettingController *controller) { return new AdminAccountSettingsWidget(controller); };
    page.bodyName = QStringLiteral("admin_account_sheet_page");
    page.reset = &PcSettingController::resetAdminAccountSheet;
    // Equal limits fix the width at 500.
    page.minWidth = 500;
    page.maxWidth = 500;
    return page;
}
