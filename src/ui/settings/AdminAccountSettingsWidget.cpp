/*
 * Places the two account fields above a Save button. The fields edit the controller's own text
 * controllers, so saving passes no values: a click validates and then tells the controller to
 * save.
 */
#include "AdminAccountSettingsWidget.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"
#include "ui/i18n/TranslationBinding.h"

AdminAccountSettingsWidget::AdminAccountSettingsWidget(PcSettingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(16);
    // Filled in here, not in the initialiser list, because the fields need the column layout to
    // exist.
    m_fields.emplace(&controller->adminUserController(), &controller->adminPasswordController(), column, this);

    auto *save = new QPushButton(this);
    save->setObjectName(QStringLiteral("save"));
    TranslationBinding::bind(save, [save] { save->setText(TranslationBinding::tr(QStringLiteral(u"保存"))); });
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_fields->validate())
            m_controller->doSaveAdminAccount();
    });
    column->addWidget(save, 0, Qt::AlignRight);
}
