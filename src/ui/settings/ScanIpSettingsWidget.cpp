/*
 * Shows the form for adding an IP segment to the shown farm. The segment and its description are
 * typed into the controller's text controllers, so save() hands over no values. The farm line and
 * the Save caption are set by one translation callback.
 */
#include "ScanIpSettingsWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/SettingTextField.h"

ScanIpSettingsWidget::ScanIpSettingsWidget(PcSettingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_farm(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(16);
    m_farm->setObjectName(QStringLiteral("farmLine"));
    // The farm's name is free text. Plain format keeps a name that contains tags from being drawn
    // as rich text.
    m_farm->setTextFormat(Qt::PlainText);
    m_segment = new SettingTextField(&controller->segmentController(), QStringLiteral(u"网段"), 1,
                                     &PcSettingController::validateSegment, this);
    m_segment->setObjectName(QStringLiteral("segment"));
    // With no validator the description may stay empty.
    m_desc = new SettingTextField(&controller->segmentDescController(), QStringLiteral(u"描述"), 3, {}, this);
    m_desc->setObjectName(QStringLiteral("segmentDesc"));
    auto *save = new QPushButton(this);
    save->setObjectName(QStringLiteral("save"));
    connect(save, &QPushButton::clicked, this, &ScanIpSettingsWidget::save);
    // The farm is read again on each run of the callback, not kept from construction. For a farm
    // named A and untranslated texts the line reads "请输入新扫描网段 (场地: A)".
    TranslationBinding::bind(this, [this, save, controller] {
        const auto farm = controller->shownPlace();
        // With no farm to receive the segment the line names none; Save then asks for one.
        m_farm->setText(TranslationBinding::tr(QStringLiteral(u"请输入新扫描网段")) + QStringLiteral(" (")
                        + TranslationBinding::tr(QStringLiteral(u"场地")) + QStringLiteral(": ")
                        + (farm ? farm->placeName.value_or(QString()) : QString()) + QLatin1Char(')'));
        save->setText(TranslationBinding::tr(QStringLiteral(u"保存")));
    });
    layout->addWidget(m_farm);
    layout->addWidget(m_segment);
    layout->addWidget(m_desc);
    layout->addWidget(save, 0, Qt::AlignRight);
}

void ScanIpSettingsWidget::save()
{
    // Without a receiving farm the controller alerts before it looks at the form.
    if (m_controller->shownPlace() && !m_segment->validate())
        return;
    // Reached with a valid segment, or with no shown farm, in which case the segment has not been
    // validated.
    m_controller->doAddSegment();
}
