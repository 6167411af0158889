/*
 * Shows the form for adding a trigger: the farm, an attribute, a condition and either a typed
 * value or a pool from a list. The controller holds the form's state; the widgets start from it
 * and report each choice back to it. When the controller announces this sheet's id, or the
 * language changes, rebuild() discards the content and makes it again, so no single widget has to
 * be updated in place. save() checks the typed value, if there is one, and leaves the rest to the
 * controller.
 */
#include "TriggerSettingsWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "core/i18n/Translator.h"
#include "settings/PcSettingController.h"
#include "settings/SettingUpdateIds.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ComboChoice.h"

namespace {

// Shows the translated text of each option and keeps its key as item data, so what goes to the
// controller does not depend on the language. A value that matches no key makes findData() return
// -1, and the box then shows no choice.
QComboBox *optionDropdown(const QString &name, const QList<HiConstant::Option> &table, const QString &value,
                          QWidget *parent)
{
    auto *box = new QComboBox(parent);
    ComboChoice::follow(box);
    box->setObjectName(name);
    for (const HiConstant::Option &option : table)
        box->addItem(TranslationBinding::tr(option.value), option.key);
    box->setCurrentIndex(box->findData(value));
    return box;
}

} // namespace

TriggerSettingsWidget::TriggerSettingsWidget(PcSettingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(controller, &PcSettingController::updated, this, [this](const QStringList &ids) {
        if (ids.contains(SettingUpdateIds::triggerSheetPage))
            rebuild();
    });
    connect(&Translator::instance(), &Translator::languageChanged, this, [this] { rebuild(); });
    rebuild();
}

void TriggerSettingsWidget::rebuild()
{
    // The old content may hold the widget whose signal runs this rebuild.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        // deleteLater() takes effect only back in the event loop, so the old content is taken out
        // of the layout, hidden and detached now; until then it would remain a child beside the
        // new one.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);
    PcSettingController *controller = m_controller;

    auto *farm = new QLabel(m_content);
    farm->setObjectName(QStringLiteral("farmLine"));
    farm->setTextFormat(Qt::PlainText);
    QFont large = farm->font();
    large.setPointSize(large.pointSize() + 4);
    large.setWeight(QFont::Medium);
    farm->setFont(large);
    const auto place = controller->shownPlace();
    // With no farm shown, or one without a name, the line ends after the colon.
    farm->setText(TranslationBinding::tr(QStringLiteral(u"场地")) + QStringLiteral(": ")
                  + (place ? place->placeName.value_or(QString()) : QString()));
    layout->addWidget(farm);

    layout->addWidget(new QLabel(TranslationBinding::tr(QStringLiteral(u"属性")), m_content));
    QComboBox *attribute = optionDropdown(QStringLiteral("attribute"), HiConstant::triggerAttributeListTxt(),
                                          controller->triggerAttribute(), m_content);
    attribute->setFixedWidth(300);
    // activated reports the operator's choices and not setCurrentIndex(), so filling the box
    // during a rebuild does not write back to the controller or start another rebuild.
    connect(attribute, &QComboBox::activated, this, [controller, attribute](int index) {
        controller->changeTriggerValue(attribute->itemData(index).toString());
    });
    layout->addWidget(attribute);

    layout->addWidget(new QLabel(TranslationBinding::tr(QStringLiteral(u"条件")), m_content));
    auto *inputs = new QHBoxLayout;
    QComboBox *condition = optionDropdown(QStringLiteral("condition"), HiConstant::triggerConditionListTxt(),
                                          controller->triggerCondition(), m_content);
    condition->setFixedSize(150, 50);
    connect(condition, &QComboBox::activated, this, [controller, condition](int index) {
        controller->changeTriggerConditionValue(condition->itemData(index).toString());
    });
    inputs->addWidget(condition);
    // The field belonged to the content just discarded. It stays null in the pool form, which is
    // how save() knows that there is no typed value to check.
    m_value = nullptr;
    if (controller->showDropdownInForm()) {
        auto *pools = new QComboBox(m_content);
        ComboChoice::follow(pools);
        pools->setObjectName(QStringLiteral("pool"));
        pools->setFixedSize(140, 48);
        const QList<PoolModel> presets = controller->poolList();
        // The item data is the position in the list as text, so the third pool carries "2". Pools
        // with equal or missing names thus stay distinct.
        for (int index = 0; index < presets.size(); ++index)
            pools->addItem(presets.at(index).name.value_or(QString()), QString::number(index));
        pools->setCurrentIndex(pools->findData(controller->triggerPoolIndex()));
        connect(pools, &QComboBox::activated, this, [controller, pools](int index) {
            controller->changeTriggerPoolValue(pools->itemData(index).toString());
        });
        inputs->addWidget(pools);
    } else {
        // The text lives in the controller, so what was typed survives a rebuild even though the
        // field is new. The empty label key leaves the field without a name line of its own.
        m_value = new SettingTextField(&controller->triggerValueController(), QString(), 1,
                                       &PcSettingController::validateRequired, m_content);
        m_value->setObjectName(QStringLiteral("triggerValue"));
        m_value->setFixedWidth(140);
        // "input" is the object name SettingTextField gives its line edit; the unit is laid inside
        // that edit at its right end.
        if (auto *line = m_value->findChild<QLineEdit *>(QStringLiteral("input"))) {
            auto *unit = new QLabel(PcSettingController::getTempUnit(), line);
            unit->setObjectName(QStringLiteral("unit"));
            // The right margin keeps typed text from running under the unit: a unit 16 px wide
            // reserves 20 px, the last 4 matching the row's own margin.
            line->setTextMargins(0, 0, unit->sizeHint().width() + 4, 0);
            auto *unitRow = new QHBoxLayout(line);
            unitRow->setContentsMargins(0, 0, 4, 0);
            unitRow->addStretch();
            unitRow->addWidget(unit);
        }
        inputs->addWidget(m_value, 0, Qt::AlignTop);
    }
    inputs->addStretch();
    layout->addLayout(inputs);

    auto *save = new QPushButton(TranslationBinding::tr(QStringLiteral(u"保存")), m_content);
    save->setObjectName(QStringLiteral("save"));
    connect(save, &QPushButton::clicked, this, &TriggerSettingsWidget::save);
    layout->addWidget(save, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_content);
}

void TriggerSettingsWidget::save()
{
    // With no farm the controller only warns, before the value is checked.
    if (m_value && m_controller->shownPlace() && !m_value->validate())
        return;
    // Reached with a valid typed value, with a pool chosen from the list, or with no farm.
    m_controller->doAddTrigger();
}
