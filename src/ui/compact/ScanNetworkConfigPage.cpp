/*
 * Builds the frame of app bar, farm line and scroll area once, and remakes all segment rows on
 * each rebuild. Clicks and toggles go to the controller, which is given the view model and the
 * dialogs; the page itself only reads from the model. The model's signals come back through
 * scheduleRebuild(), so the rows show what the model holds. Without a view model the frame still
 * stands, but there is no controller and no row.
 */
#include "ScanNetworkConfigPage.h"

#include "compact/ScanNetworkConfigController.h"
#include "compact/SettingViewModel.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/CompactAppBar.h"
#include "ui/compact/CompactDivider.h"
#include "ui/compact/CompactRows.h"
#include "ui/compact/CompactText.h"
#include "ui/i18n/TranslationBinding.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Members are initialised in the order of their declaration, so m_list has to stay declared before
// m_rows, whose layout is built on it. m_list starts without a parent and passes to the scroll
// area in setWidget().
ScanNetworkConfigPage::ScanNetworkConfigPage(QWidget *parent)
    : QWidget(parent)
    , m_model(ServiceRegistry::instance().find<SettingViewModel>())
    , m_dialogs(this)
    , m_farm(CompactText::plain(20, this))
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("scanNetworkConfigPage"));
    QToolButton *add = nullptr;
    QWidget *bar = CompactAppBar::make(QStringLiteral(u"扫描网段"), this, &add);

    m_farm->setObjectName(QStringLiteral("segmentFarm"));
    m_farm->setContentsMargins(15, 7, 15, 7);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch();

    // The divider's holder spans the page, outside the 8-pixel margin of the rest.
    auto *head = new QVBoxLayout;
    head->setContentsMargins(8, 8, 8, 0);
    head->addWidget(m_farm);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    body->addWidget(scroll, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(head);
    layout->addWidget(CompactDivider::make(this));
    layout->addLayout(body, 1);

    if (m_model) {
        m_controller = new ScanNetworkConfigController(*m_model, m_dialogs, this);
        connect(add, &QToolButton::clicked, m_controller, &ScanNetworkConfigController::_doAdd);
        // This signal names the parts that changed, so news about other parts leaves the rows
        // alone; changed names none and always asks for a rebuild.
        connect(m_model.data(), &SettingViewModel::updated, this, [this](const QStringList &ids) {
            if (ids.contains(SettingViewModel::networkSegmentListId))
                scheduleRebuild();
        });
        connect(m_model.data(), &SettingViewModel::changed, this, &ScanNetworkConfigPage::scheduleRebuild);
    }
    TranslationBinding::bind(this, [this] { rebuild(); });
}

ScanNetworkConfigPage::~ScanNetworkConfigPage() = default;

// A burst of signals costs one rebuild: the first sets the flag and starts the timer, and a second
// or third in the same turn finds the flag set and returns.
void ScanNetworkConfigPage::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, &ScanNetworkConfigPage::rebuild);
}

void ScanNetworkConfigPage::rebuild()
{
    // Cleared before the work starts, so a change signalled while the rows are being made queues
    // another rebuild.
    m_rebuildQueued = false;
    const std::optional<Place> current = m_model ? m_model->currentPlace() : std::nullopt;
    m_farm->setText(TranslationBinding::tr(QStringLiteral(u"场地")) + QStringLiteral(": ")
                    + (current ? current->placeName.value_or(QString()) : QString()));
    CompactRows::clear(m_rows);
    // With no group the old rows are already gone and the list stays empty. Past this check
    // m_controller is set: a group needs a live model, and a model alive now was also there in the
    // constructor.
    const std::optional<NetworkSegment> group = m_model ? m_model->getCurrentSegment() : std::nullopt;
    if (!group)
        return;
    // value_or() returns a temporary list that lives until the loop ends; an absent list gives no
    // rows.
    for (const Segment &entry : group->segmentList.value_or(QList<Segment>())) {
        const QString segment = entry.segment.value_or(QString());
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("segmentRow"));
        row->setProperty("segment", segment);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(5, 0, 15, 0);
        auto *check = new QCheckBox(row);
        check->setObjectName(QStringLiteral("segmentCheck"));
        // Set before toggled is connected, so showing the stored state does not reach the
        // controller as a user's choice. An entry without a value shows unchecked.
        check->setChecked(entry.enable.value_or(false));
        CompactText::bindName(check, [segment] { return TranslationBinding::tr(QStringLiteral(u"启用")) + u' ' + segment; });
        auto *text = new QPushButton(segment, row);
        text->setObjectName(QStringLiteral("segmentText"));
        text->setFlat(true);
        QToolButton *remove = CompactAppBar::deleteButton(QStringLiteral("segmentDelete"), segment, row);
        line->addWidget(check);
        line->addWidget(text);
        line->addStretch(1);
        line->addWidget(remove);
        CompactRows::append(m_rows, row);

        // A click and the toggle of assistive technology both change the checked state.
        connect(check, &QCheckBox::toggled, m_controller,
                [this, segment](bool enable) { m_controller->checkSegment(segment, enable); });
        connect(text, &QPushButton::clicked, m_controller, [this, segment] { m_controller->pressSegment(segment); });
        connect(remove, &QToolButton::clicked, m_controller, [this, segment] { m_controller->_doDelSegment(segment); });
    }
}
