/*
 * Backs the trigger section of the settings screen: it lists, words, adds, deletes and switches
 * the triggers of the shown place through the place service. Choices made in the sheet gather in
 * members and in the value field until doAddTrigger turns them into one record. Typed temperatures
 * are stored in Celsius and converted only when entered or shown. After an add or a confirmed
 * delete the list is read back from the service into m_tempTriggerList, and warningSetting is
 * announced so the screen redraws from it.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QPointer>
#include <QTimer>

#include "core/cache/Preferences.h"
#include "core/constant/HiConstant.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/PlaceService.h"
#include "core/helpers/HiUtils.h"
#include "settings/SettingUpdateIds.h"

using PcSettingShared::newId;

namespace {

QString optionLabel(const QList<HiConstant::Option> &table, const QString &key)
{
    for (const HiConstant::Option &option : table) {
        if (option.key == key)
            return option.value;
    }
    // A key found in no row gives an empty label, not an error.
    return {};
}

} // namespace

// A temporarily picked place wins over the current one. The result can still be empty when neither
// is set, which doAddTrigger checks for.
QString PcSettingController::_shownPlaceId() const
{
    return m_tempPlaceId.isEmpty() ? currentPlaceId() : m_tempPlaceId;
}

QList<TriggerModel> PcSettingController::shownTriggerList() const
{
    // An engaged but empty list counts as an answer, so a picked place without triggers does not
    // fall back to those of the current place.
    if (m_tempTriggerList)
        return *m_tempTriggerList;
    PlaceService *places = placeService();
    return places ? places->currPlaceTriggerList() : QList<TriggerModel>();
}

QString PcSettingController::getTempUnit()
{
    return Preferences::instance().tempUnit() == Preferences::TempUnit::Fahrenheit ? QStringLiteral(u"°F")
                                                                                   : QStringLiteral(u"°C");
}

// Only remembers the choice and redraws the sheet; nothing is stored until doAddTrigger runs.
void PcSettingController::changeTriggerValue(const QString &key)
{
    m_triggerAttribute = key;
    update({SettingUpdateIds::triggerSheetPage});
}

void PcSettingController::changeTriggerConditionValue(const QString &key)
{
    m_triggerCondition = key;
    update({SettingUpdateIds::triggerSheetPage});
}

// The position stays text here. doAddTrigger parses it and checks it against the pool list.
void PcSettingController::changeTriggerPoolValue(const QString &index)
{
    m_triggerPoolIndex = index;
    update({SettingUpdateIds::triggerSheetPage});
}

std::optional<QString> PcSettingController::_getPoolSettingName(int index) const
{
    const QList<PoolModel> pools = poolList();
    // With two pools, positions 0 and 1 are valid and 2 gives nullopt. A pool without a name gives
    // an empty string instead, which doAddTrigger accepts as a value.
    if (index < 0 || index >= pools.size())
        return std::nullopt;
    return pools.at(index).name.value_or(QString());
}

// Builds "attribute condition value", followed by the unit for temperatures, in the interface
// language and the preferred unit.
QString PcSettingController::triggerDesc(const TriggerModel &trigger)
{
    const Translator &translator = Translator::instance();
    const QString attribute = trigger.attribute.value_or(QString());
    QString text = translator.translate(optionLabel(HiConstant::triggerAttributeListTxt(), attribute))
                   + QLatin1Char(' ')
                   + translator.translate(
                       optionLabel(HiConstant::triggerConditionListTxt(), trigger.triggerCondition.value_or(QString())))
                   + QLatin1Char(' ');
    const QString value = trigger.triggerValue.value_or(QString());
    // Attribute "1" has no temperature unit, so its value is shown exactly as stored.
    if (attribute == QStringLiteral("1"))
        return text + value;
    // The stored value is Celsius: 80 stands for 176 in Fahrenheit. Only the text is converted,
    // the trigger keeps its value.
    const QString unit = getTempUnit();
    return text + (unit == QStringLiteral(u"°F") ? HiUtils::celsiusToFahrenheit(value) : value) + QLatin1Char(' ')
           + unit;
}

// Returns true only when the service stored the trigger. The checks that can return early come
// before showLoading, so once the overlay is up each path reaches dismissLoading.
bool PcSettingController::doAddTrigger()
{
    const QString placeId = _shownPlaceId();
    if (placeId.isEmpty()) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), QStringLiteral(u"请先选择一个场地"));
        return false;
    }
    // An empty validation message means the text passed. The dropdown form has no typed text, so
    // its choice is checked through the pool position further down.
    if (!showDropdownInForm() && !validateRequired(m_triggerValueController.text()).isEmpty())
        return false;
    if (m_view)
        m_view->showLoading();
    bool added = false;
    PlaceService *places = placeService();
    std::optional<QString> value;
    if (showDropdownInForm()) {
        // The flag tells a real 0 from text that is no number. Without it an empty position would
        // read as 0 and pick the first pool.
        bool number = false;
        const int index = m_triggerPoolIndex.toInt(&number);
        if (number)
            value = _getPoolSettingName(index);
    } else {
        value = m_triggerValueController.text();
        // The counterpart of the conversion in triggerDesc: 176 typed in Fahrenheit is 80 in
        // Celsius. Skipping it would store a Fahrenheit number that is later read as Celsius.
        if (getTempUnit() == QStringLiteral(u"°F")) {
            const QString typed = *value;
            value = HiUtils::fahrenheitToCelsius(typed);
            logger.i(QStringLiteral(u"[doAddTrigger]华氏度转换摄氏度，原值为:") + typed + QStringLiteral(u",转换后的值为:")
                     + *value);
        }
    }
    if (!places) {
        logger.i(QStringLiteral(u"doAddTrigger 添加触发器出现异常 - ") + QStringLiteral("no farm service"));
    } else if (!value) {
        logger.i(QStringLiteral(u"doAddTrigger 添加触发器出现异常 - ") + QStringLiteral("no pool preset at position ")
                 + m_triggerPoolIndex);
    } else {
        TriggerModel trigger;
        trigger.id = newId();
        trigger.placeId = placeId;
        trigger.attribute = m_triggerAttribute;
        trigger.triggerValue = *value;
        trigger.triggerCondition = m_triggerCondition;
        trigger.enable = true;
        logger.i(QStringLiteral(u"添加触发器: ") + trigger.toString());
        const OperatorAlerts::ToldByCaller told; // a refusal below says why
        const Result<void> stored = places->addTrigger(trigger);
        // Read back after a refusal too, so the list shows what the service holds. It uses the
        // place id taken at the start, the same one the trigger was given.
        m_tempTriggerList = places->getTriggerListByPlaceId(placeId);
        update({SettingUpdateIds::warningSetting});
        if (stored) {
            resetTriggerSheetPage();
            if (m_view)
                m_view->showSuccess(500);
            added = true;
        } else {
            // The sheet stays open with the choices made.
            logger.i(QStringLiteral(u"doAddTrigger 添加触发器出现异常 - ") + stored.error());
            if (m_view)
                m_view->alert(QStringLiteral(u"错误"), PcSettingShared::notSavedMessage(
                                                         QStringLiteral(u"触发器"), QStringLiteral("The trigger"), stored.error()));
        }
    }
    // Runs after success and failure alike, as input stays blocked until the overlay goes.
    if (m_view)
        m_view->dismissLoading(2000);
    return added;
}

// Closes the sheet at once but resets its choices only after a delay, so the fields keep their
// content in the meantime.
void PcSettingController::resetTriggerSheetPage()
{
    logger.i(QStringLiteral(u"重置Trigger Sheet页"));
    if (m_view)
        m_view->closeSheet();
    // With this as the context object, the timer's call is dropped if the controller is destroyed
    // first.
    QTimer::singleShot(sheetInputClearDelayMs, this, [this] {
        logger.i(QStringLiteral(u"重置Trigger Sheet页 延迟 - 重置 输入框 控制器内容"));
        m_triggerAttribute = QStringLiteral("1");
        m_triggerCondition = QStringLiteral("1");
        m_triggerValueController.clear();
    });
}

void PcSettingController::doDelTrigger(const TriggerModel &trigger)
{
    // Without a view nobody can confirm, so nothing is deleted.
    if (!m_view)
        return;
    // The answer may come after the controller is gone; the QPointer then reads null. The trigger
    // is captured by copy because the caller's reference may no longer be valid by then.
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除触发器吗"), [self, trigger](bool ok) {
        if (!self || !ok)
            return;
        if (self->m_view)
            self->m_view->showLoading();
        logger.i(QStringLiteral(u"点击了删除触发器条目 ") + trigger.toString());
        if (PlaceService *places = self->placeService()) {
            const OperatorAlerts::ToldByCaller told; // a refusal below says why
            const Result<void> deleted = places->delTrigger(trigger);
            // The shown place is looked up when the answer arrives, not when the question was
            // asked.
            self->m_tempTriggerList = places->getTriggerListByPlaceId(self->_shownPlaceId());
            self->update({SettingUpdateIds::warningSetting});
            self->_reportDeletion(bool(deleted), deleted.error(), QStringLiteral(u"doDelTrigger - 删除触发器出现异常 "),
                                  QStringLiteral(u"触发器"), QStringLiteral("The trigger"));
        } else {
            logger.i(QStringLiteral(u"doDelTrigger - 删除触发器出现异常 ") + QStringLiteral("no farm service"));
        }
        if (self->m_view)
            self->m_view->dismissLoading(2000);
    });
}

void PcSettingController::doEnableTrigger(const TriggerModel &trigger, bool value)
{
    // The service finds the trigger by its id, so one without an id is ignored.
    if (!trigger.id)
        return;
    logger.i(QStringLiteral(u"点击了是否启用触发器的开关: ") + *trigger.id + QStringLiteral(" value : [")
             + (value ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
    PlaceService *places = placeService();
    if (!places)
        return;
    // The lambda captures locals by reference, so it must run before this method returns.
    _storeChoice([&] { return places->enableTrigger(*trigger.id, value); });
    // Refreshed only if a temporary list is in use; otherwise shownTriggerList asks the service
    // anyway.
    if (m_tempTriggerList)
        m_tempTriggerList = places->getTriggerListByPlaceId(_shownPlaceId());
    // Announced whatever the outcome, so the switch is redrawn from the list and not left as
    // clicked.
    update({SettingUpdateIds::warningSetting});
}
