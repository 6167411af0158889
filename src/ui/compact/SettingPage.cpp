/*
 * Shows the state of SettingViewModel and passes the user's choices back to it. The constructor
 * builds every row once; refresh() then sets texts, visibility and the checked radio from the
 * model, and is the single place that does so. Model signals, a full update of HomeViewModel and
 * the translation binding all lead to refresh(). A scan reports in two steps: doScan() returns an
 * outcome at once, and later outcomes and notices arrive as signals of CompactScan, with both
 * kinds of outcome ending in showScanOutcome().
 */
#include "SettingPage.h"

#include "compact/HomeViewModel.h"
#include "compact/SettingViewModel.h"
#include "core/service/ServiceRegistry.h"
#include "miner/parse/UnreadableReplies.h"
#include "ui/app/NavigatorUtil.h"
#include "ui/compact/CompactDivider.h"
#include "ui/compact/CompactText.h"
#include "ui/compact/MiningPlaceConfigPage.h"
#include "ui/compact/ScanNetworkConfigPage.h"
#include "ui/compact/TapRow.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The value is the number the model uses for the mode, the button's id and part of the object
// names; the label is a translation key.
struct UsageMode
{
    int value;
    const char16_t *label;
};

// Each value has to equal its position here, because refresh() compares the model's mode with the
// index in m_usageRadios. A new mode goes at the end with the next number.
constexpr UsageMode kUsageModes[] = {
    {0, u"离线模式"},
    {1, u"在线模式"},
};

// A row that opens a page: its text and a chevron at the right end.
TapRow *linkRow(const QString &name, QLabel **label, QWidget *parent)
{
    // The label is handed back through the pointer so that refresh() can set its text later. Its
    // object name comes from the row's: "segmentRow" gives "segmentRowLabel".
    auto *row = new TapRow(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    *label = CompactText::plain(20, row);
    (*label)->setObjectName(name + QStringLiteral("Label"));
    auto *chevron = new QLabel(row);
    // The pixmap has the theme's colour drawn into it, so it has to be made again for another
    // colour scheme.
    ThemeBinding::bind(chevron, [chevron] {
        chevron->setPixmap(AppIcons::icon(QStringLiteral("chevron-right"), AppTheme::currentScheme().onSurface, 24)
                               .pixmap(24, 24));
    });
    line->addWidget(*label, 1);
    line->addWidget(chevron);
    return row;
}

// No place, a place without a name and an empty name all give the same dash, so the text after the
// colon is never blank.
QString farmName(const std::optional<Place> &place)
{
    const QString name = place ? place->placeName.value_or(QString()) : QString();
    return name.isEmpty() ? QStringLiteral(" - ") : name;
}

} // namespace

SettingPage::SettingPage(QWidget *parent)
    : QWidget(parent)
    , m_model(ServiceRegistry::instance().find<SettingViewModel>())
    , m_dialogs(this)
    , m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("settingPage"));
    QLabel *title = CompactText::translated(QStringLiteral(u"设置"), 20, this);
    title->setObjectName(QStringLiteral("settingTitle"));
    title->setContentsMargins(16, 10, 16, 10);

    m_progress->setObjectName(QStringLiteral("scanProgress"));
    // A range from 0 to 0 makes the bar a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(m_progress);

    // Radio buttons exclude each other on their own only among children of one parent. Here each
    // sits in its own row, so the group is what keeps a single one checked.
    auto *radios = new QButtonGroup(this);
    for (const UsageMode &mode : kUsageModes) {
        auto *row = new TapRow(this);
        row->setObjectName(QStringLiteral("usageRow%1").arg(mode.value));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 4, 16, 4);
        auto *radio = new QRadioButton(row);
        radio->setObjectName(QStringLiteral("usageRadio%1").arg(mode.value));
        radios->addButton(radio, mode.value);
        const QString labelKey = QString::fromUtf16(mode.label);
        QLabel *label = CompactText::translated(labelKey, 20, row);
        // The visible text is a separate label, so the radio button itself needs a name for
        // assistive technology.
        CompactText::bindName(radio, [labelKey] { return TranslationBinding::tr(labelKey); });
        line->addWidget(radio);
        line->addWidget(label, 1);
        layout->addWidget(row);
        m_usageRadios.append(radio);
        const int value = mode.value;
        const auto choose = [this, value] {
            if (m_model)
                m_model->changeUsageMode(value);
        };
        connect(row, &TapRow::tapped, this, choose);
        // Checked by a click or by assistive technology alike; refresh() showing the
        // model's mode changes nothing.
        connect(radio, &QRadioButton::toggled, this, [this, value, choose](bool checked) {
            // A click on mode 1 while the model holds 0 passes, since 0 differs from 1. When
            // refresh() checks radio 1 for a model already at 1, the values match and nothing is
            // sent back, which stops a loop between page and model. The radio that loses its check
            // reports false and is ignored.
            if (checked && m_model && m_model->usageModel() != value)
                choose();
        });
    }
    layout->addWidget(CompactDivider::make(this));

    m_placeRow = linkRow(QStringLiteral("currentPlaceRow"), &m_placeLabel, this);
    m_placeDivider = CompactDivider::make(this);
    m_segmentRow = linkRow(QStringLiteral("segmentRow"), &m_segmentLabel, this);
    m_segmentDivider = CompactDivider::make(this);
    layout->addWidget(m_placeRow);
    layout->addWidget(m_placeDivider);
    layout->addWidget(m_segmentRow);
    layout->addWidget(m_segmentDivider);
    connect(m_placeRow, &TapRow::tapped, this, [] { NavigatorUtil::push(new MiningPlaceConfigPage); });
    connect(m_segmentRow, &TapRow::tapped, this, [] { NavigatorUtil::push(new ScanNetworkConfigPage); });

    m_scanButton = new QPushButton(this);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 10, 16, 10);
    buttonRow->addWidget(m_scanButton);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addStretch(1);
    connect(m_scanButton, &QPushButton::clicked, this, &SettingPage::scan);

    if (m_model) {
        connect(m_model.data(), &SettingViewModel::changed, this, &SettingPage::refresh);
        connect(m_model.data(), &SettingViewModel::scanningChanged, this, &SettingPage::refresh);
        // What the scan finds out once it has read the stored addresses.
        connect(&m_model->compactScan(), &CompactScan::endedEarly, this, &SettingPage::showScanOutcome);
        connect(&m_model->compactScan(), &CompactScan::noticeReady, this, &SettingPage::showScanNotice);
        // An empty list of ids stands for an update of everything, so it refreshes as well.
        connect(m_model.data(), &SettingViewModel::updated, this, [this](const QStringList &ids) {
            if (ids.isEmpty() || ids.contains(SettingViewModel::settingPageCurrentPlaceId))
                refresh();
        });
    }
    if (HomeViewModel *home = ServiceRegistry::instance().find<HomeViewModel>()) {
        connect(home, &HomeViewModel::updated, this, [this](const QStringList &ids) {
            if (ids.isEmpty())
                refresh();
        });
    }
    // The farm name is joined to translated words in the same labels, so a change of language
    // needs the whole refresh().
    TranslationBinding::bind(this, [this] { refresh(); });
    // A scan that ended while this page was away.
    QTimer::singleShot(0, this, &SettingPage::showScanNotice);
}

// Without a model the page shows mode 0, no place and no running scan.
void SettingPage::refresh()
{
    const int usage = m_model ? m_model->usageModel() : 0;
    const std::optional<Place> current = m_model ? m_model->currentPlace() : std::nullopt;
    const bool scanning = m_model && m_model->isScanning();
    m_progress->setVisible(scanning);
    // An exclusive group ignores setChecked(false) on its checked button. Going from 0 to 1, the
    // first pass therefore changes nothing, and checking radio 1 in the second pass is what
    // unchecks radio 0.
    for (int value = 0; value < m_usageRadios.size(); ++value)
        m_usageRadios.at(value)->setChecked(value == usage);

    // Online mode only hides the rows of the offline scan.
    const bool offline = usage != 1;
    m_placeLabel->setText(TranslationBinding::tr(QStringLiteral(u"当前场地")) + QStringLiteral(" : ") + farmName(current));
    m_segmentLabel->setText(TranslationBinding::tr(QStringLiteral(u"扫描网段")) + QStringLiteral(" : ") + farmName(current));
    m_placeRow->setVisible(offline);
    m_placeDivider->setVisible(offline);
    // Segments and the scan belong to a place, so they need one. In mode 0 without a place only
    // the place row remains, with a dash, and it leads to the page for farms.
    m_segmentRow->setVisible(offline && current);
    m_segmentDivider->setVisible(offline && current);
    m_scanButton->setText(TranslationBinding::tr(QStringLiteral(u"开始扫描")));
    m_scanButton->setVisible(offline && current);
    // While a scan runs the button stays visible but cannot be pressed.
    m_scanButton->setEnabled(!scanning);
}

// The scan needs both view models; if either is absent a click does nothing. The outcome returned
// here covers what is known at once, and endedEarly brings the rest.
void SettingPage::scan()
{
    HomeViewModel *home = ServiceRegistry::instance().find<HomeViewModel>();
    if (!m_model || !home)
        return;
    showScanOutcome(m_model->doScan(*home));
}

// Runs on noticeReady and once after the page is built. An empty notice opens no dialog, so
// opening the page stays quiet when there is nothing to tell.
void SettingPage::showScanNotice()
{
    if (!m_model)
        return;
    const QString notice = m_model->compactScan().takeNotice();
    if (!notice.isEmpty())
        m_dialogs.notice(UnreadableReplies::titleKey(), notice);
}

void SettingPage::showScanOutcome(CompactScan::Outcome outcome)
{
    switch (outcome) {
    case CompactScan::Outcome::NoIpData:
        m_dialogs.alert(QStringLiteral(u"无IP数据"), QString());
        break;
    case CompactScan::Outcome::Failed:
        // m_model is set here: scan() checks it first, and the signal that also leads here comes
        // from the scan reached through the model.
        m_dialogs.alert(QStringLiteral(u"错误"), m_model->compactScan().lastError());
        break;
    // Neither outcome needs a dialog; the progress bar and the disabled button follow isScanning()
    // in refresh().
    case CompactScan::Outcome::Started:
    case CompactScan::Outcome::Busy:
        break;
    }
}
