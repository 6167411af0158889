/*
 * Shows a two-field form and hands its contents to the controller on Save. The typed text lives in
 * the controller's own text controllers, so save() passes no values along. It only checks the name
 * and then calls addPlace().
 */
#include "PlaceSettingsWidget.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/SettingTextField.h"

PlaceSettingsWidget::PlaceSettingsWidget(PcSettingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(16);
    // The validator is a lambda because validatePlaceName() is called on this controller, which
    // therefore has to outlive the field.
    m_name = new SettingTextField(&controller->placeNameController(), QStringLiteral(u"场地名称"), 1,
                                  [controller](const QString &text) { return controller->validatePlaceName(text); },
                                  this);
    m_name->setObjectName(QStringLiteral("placeName"));
    // The empty validator leaves the description optional, and save() does not check it either.
    m_desc = new SettingTextField(&controller->placeDescController(), QStringLiteral(u"场地描述"), 3, {}, this);
    m_desc->setObjectName(QStringLiteral("placeDesc"));
    auto *save = new QPushButton(this);
    save->setObjectName(QStringLiteral("save"));
    TranslationBinding::bind(save, [save] { save->setText(TranslationBinding::tr(QStringLiteral(u"保存"))); });
    connect(save, &QPushButton::clicked, this, &PlaceSettingsWidget::save);
    layout->addWidget(m_name);
    layout->addWidget(m_desc);
    layout->addWidget(save, 0, Qt::AlignRight);
}

void PlaceSettingsWidget::save()
{
    if (!m_name->validate())
        return;
    m_controller->addPlace();
}
