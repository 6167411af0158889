/*
 * Shows the farms as rows with a radio button and a delete button, and passes choices on to the
 * controller. The model answers by two routes: changed queues a full rebuild of the rows, while
 * updated with the radio id only moves the mark. The radios therefore follow the model's current
 * farm, and setting them from code must not be taken for a user's choice.
 */
#include "MiningPlaceConfigPage.h"

#include "compact/MiningPlaceConfigController.h"
#include "compact/SettingViewModel.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/CompactAppBar.h"
#include "ui/compact/CompactRows.h"
#include "ui/compact/CompactText.h"
#include "ui/compact/TapRow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

MiningPlaceConfigPage::MiningPlaceConfigPage(QWidget *parent)
    : QWidget(parent)
    , m_model(ServiceRegistry::instance().find<SettingViewModel>())
    , m_dialogs(this)
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
    , m_radios(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("miningPlaceConfigPage"));
    QToolButton *add = nullptr;
    QWidget *bar = CompactAppBar::make(QStringLiteral(u"场地"), this, &add);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    m_rows->setContentsMargins(8, 8, 8, 8);
    m_rows->setSpacing(0);
    m_rows->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    // Without a model there is no controller, the add button stays unconnected and the list stays
    // empty; controller() then returns null.
    if (m_model) {
        m_controller = new MiningPlaceConfigController(*m_model, m_dialogs, this);
        connect(add, &QToolButton::clicked, m_controller, &MiningPlaceConfigController::_doAdd);
        connect(m_model.data(), &SettingViewModel::changed, this, &MiningPlaceConfigPage::scheduleRebuild);
        connect(m_model.data(), &SettingViewModel::updated, this, [this](const QStringList &ids) {
            if (ids.contains(SettingViewModel::selectPlaceRadioId))
                selectRadios();
        });
    }
    rebuild();
}

MiningPlaceConfigPage::~MiningPlaceConfigPage() = default;

void MiningPlaceConfigPage::scheduleRebuild()
{
    // Several changes in one turn of the event loop give one rebuild: the first queues it and the
    // rest return here.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, &MiningPlaceConfigPage::rebuild);
}

void MiningPlaceConfigPage::rebuild()
{
    // Cleared first, so that a change arriving from here on can queue another rebuild.
    m_rebuildQueued = false;
    // Takes the old radios out, so that the group holds only those made below, whenever the old
    // rows are destroyed. buttons() returns a copy of the list, so removing inside the loop is
    // allowed.
    for (QAbstractButton *radio : m_radios->buttons())
        m_radios->removeButton(radio);
    CompactRows::clear(m_rows);
    if (!m_model)
        return;
    for (const Place &place : m_model->placeList()) {
        const QString id = place.id.value_or(QString());
        auto *row = new TapRow(m_list);
        row->setObjectName(QStringLiteral("placeRow"));
        // The radio carries the same property, and selectRadios() finds the current farm by it.
        row->setProperty("placeId", id);
        row->setFixedHeight(50);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(15, 0, 15, 0);
        const QString placeName = place.placeName.value_or(QString());
        auto *radio = new QRadioButton(row);
        radio->setObjectName(QStringLiteral("placeRadio"));
        radio->setProperty("placeId", id);
        radio->setAccessibleName(placeName);
        m_radios->addButton(radio);
        QLabel *name = CompactText::plain(18, row);
        name->setObjectName(QStringLiteral("placeName"));
        name->setText(placeName);
        QToolButton *remove = CompactAppBar::deleteButton(QStringLiteral("placeDelete"), placeName, row);
        line->addWidget(radio);
        line->addWidget(name, 1);
        line->addWidget(remove);
        CompactRows::append(m_rows, row);

        connect(row, &TapRow::tapped, m_controller, [this, id] { m_controller->_onChangePlace(id); });
        // Checked by a click or by assistive technology alike; the model's own choice
        // (selectRadios) changes nothing.
        connect(radio, &QRadioButton::toggled, m_controller, [this, id](bool checked) {
            // With farm a current, a click on b passes and calls the controller. When
            // selectRadios() checks a, the ids match and nothing is called, which stops the model
            // and the radios from setting each other off.
            if (checked && m_model && m_model->currentPlaceId() != id)
                m_controller->_onChangePlace(id);
        });
        // Captures a copy of the farm, because the loop's reference into the model's list may no
        // longer hold when the button is clicked.
        connect(remove, &QToolButton::clicked, m_controller, [this, place] { m_controller->_doDeletePlace(place); });
    }
    // New radios start unchecked, so the mark has to be set again after each rebuild.
    selectRadios();
}

void MiningPlaceConfigPage::selectRadios()
{
    const QString current = m_model ? m_model->currentPlaceId() : QString();
    // Exclusive groups cannot show no choice: the current farm may be none.
    m_radios->setExclusive(false);
    for (QAbstractButton *radio : m_radios->buttons())
        radio->setChecked(!current.isEmpty() && radio->property("placeId").toString() == current);
    // Exclusive again, so that the user's next click unchecks the former choice.
    m_radios->setExclusive(true);
}
