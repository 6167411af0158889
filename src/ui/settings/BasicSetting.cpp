/*
 * Builds the general settings as a two-column grid, with a label on the left and its controls on
 * the right, and a footer at the bottom. Each build reads the current values from the controller
 * and creates its widgets anew, except the auto scan switch, which is kept. User actions go
 * straight to the controller, and the panel stores no setting itself.
 */
#include "BasicSetting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/SettingSwitch.h"
#include "ui/sheet/ComboChoice.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

namespace {

constexpr int dropdownWidth = 150;

// Returned without a parent; the layout it is added to supplies one.
QComboBox *dropdown(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setFixedWidth(dropdownWidth);
    ComboChoice::follow(box);
    return box;
}

} // namespace

BasicSetting::BasicSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::basicSetting, parent)
{
    // Called from this constructor because a virtual call made in the base class's constructor
    // would not reach this class's build().
    rebuild();
}

void BasicSetting::addRow(QGridLayout *grid, const QString &labelKey, QWidget *controls, QWidget *labelExtra)
{
    // rowCount() is the first index past the grid, so each call appends a row and the order of
    // calls is the order on screen. An empty QGridLayout already counts one row, so the first
    // entry lands in row 1.
    const int row = grid->rowCount();
    auto *label = new QWidget;
    auto *labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->addWidget(new QLabel(translated(labelKey)));
    if (labelExtra)
        labelRow->addWidget(labelExtra);
    labelRow->addStretch();
    grid->addWidget(label, row, 0);
    grid->addWidget(controls, row, 1, Qt::AlignLeft);
}

void BasicSetting::build(QVBoxLayout *content)
{
    // The handlers below run after build() has returned, so they capture this pointer by value.
    PcSettingController *c = controller();
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(30);
    // Spare width is shared one to three between labels and controls.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);

    // Auto scan: the interval can be chosen only while the switch is off.
    auto *scan = new QWidget;
    auto *scanRow = new QHBoxLayout(scan);
    scanRow->setContentsMargins(0, 0, 0, 0);
    QComboBox *interval = dropdown(QStringLiteral("autoScanInterval"));
    for (int minutes : c->autoScanList())
        interval->addItem(QString::number(minutes), minutes);
    // findData() gives -1 for a value that isn't in the list, which leaves the box with nothing
    // selected.
    interval->setCurrentIndex(interval->findData(c->autoScanSelectedValue()));
    interval->setEnabled(!c->enableScanLoop());
    // activated fires for a user's choice only, so setting the index above doesn't write the value
    // back to the controller.
    connect(interval, &QComboBox::activated, this,
            [c, interval](int index) { c->changeAutoScan(interval->itemData(index).toInt()); });
    // The switch outlives the panel's rebuilds, which its own toggle sets off: assistive
    // technology holding it hears its new state and may go on using it.
    if (!m_autoScan) {
        m_autoScan = new SettingSwitch(this);
        m_autoScan->setObjectName(QStringLiteral("autoScanSwitch"));
        // Connected once, when the switch is created; connecting in each build would call the
        // controller several times for one toggle.
        connect(m_autoScan, &SettingSwitch::toggled, this, [c](bool on) { c->switchAutoScanLoop(on); });
    }
    SettingSwitch *loop = m_autoScan;
    {
        // setChecked() emits toggled when the state changes, which would send the controller's own
        // value back to it as if the user had switched. The braces end the blocking right after.
        const QSignalBlocker quiet(loop);
        loop->setChecked(c->enableScanLoop());
    }
    // The tooltip tells the present state, while the accessible name below stays the same in both
    // states.
    loop->setToolTip(translated(c->enableScanLoop() ? QStringLiteral(u"启用") : QStringLiteral(u"禁用")));
    // Named as the label beside it reads, and described by its row's title.
    loop->setAccessibleName(translated(QStringLiteral(u"启用")));
    loop->setAccessibleDescription(translated(QStringLiteral(u"自动扫描间隔")));
    scanRow->addWidget(interval);
    scanRow->addSpacing(40);
    // Adding the switch to this layout moves it from its previous parent into the new row.
    scanRow->addWidget(loop);
    scanRow->addSpacing(10);
    scanRow->addWidget(new QLabel(translated(QStringLiteral(u"启用"))));
    addRow(grid, QStringLiteral(u"自动扫描间隔"), scan);

    QComboBox *threads = dropdown(QStringLiteral("threadCount"));
    for (int count : c->threadCountList())
        threads->addItem(QString::number(count), count);
    threads->setCurrentIndex(threads->findData(c->threadCountSelectedValue()));
    connect(threads, &QComboBox::activated, this,
            [c, threads](int index) { c->changeThreadCount(threads->itemData(index).toInt()); });
    auto *help = new QLabel(QStringLiteral("ⓘ"));
    help->setObjectName(QStringLiteral("threadHelp"));
    help->setToolTip(translated(QStringLiteral(u"线程数量说明")));
    // The help sign goes beside the label, not among the controls, through the optional last
    // argument.
    addRow(grid, QStringLiteral(u"线程数量"), threads, help);

    QComboBox *theme = dropdown(QStringLiteral("theme"));
    // Here the text shown and the value handed to changeTheme() are the same string.
    for (const QString &mode : c->themeList())
        theme->addItem(mode, mode);
    theme->setCurrentIndex(theme->findData(c->selectedTheme()));
    connect(theme, &QComboBox::activated, this, [c, theme](int index) { c->changeTheme(theme->itemData(index).toString()); });
    addRow(grid, QStringLiteral(u"主题"), theme);

    QComboBox *language = dropdown(QStringLiteral("language"));
    for (const auto &item : HiConstant::languageDropdownItems())
        language->addItem(item.value, item.key);
    language->setCurrentIndex(language->findData(c->selectedLanguage()));
    connect(language, &QComboBox::activated, this,
            [c, language](int index) { c->changeLanguage(language->itemData(index).toString()); });
    addRow(grid, QStringLiteral(u"语言"), language);

    QComboBox *unit = dropdown(QStringLiteral("tempUnit"));
    for (const auto &[key, text] : c->tempUnitList())
        unit->addItem(text, key);
    unit->setCurrentIndex(unit->findData(c->selectedTempUnit()));
    connect(unit, &QComboBox::activated, this, [c, unit](int index) { c->changeTempUnit(unit->itemData(index).toInt()); });
    addRow(grid, QStringLiteral(u"温度单位"), unit);

    // The icon is drawn in the scheme's colour as it is now; another colour needs another build.
    auto *logPath = new QPushButton(AppIcons::icon(QStringLiteral("folder"), AppTheme::currentScheme().onSurface, 18),
                                    translated(QStringLiteral(u"日志路径")));
    logPath->setObjectName(QStringLiteral("logPath"));
    logPath->setMinimumSize(155, 48);
    connect(logPath, &QPushButton::clicked, this, [c] { c->openMonitorLogPath(); });
    auto *monitorRow = new QHBoxLayout;
    monitorRow->setSpacing(45);
    monitorRow->addWidget(logPath);
    // Decided at build time: the stop button and its percentage are a snapshot, and a later change
    // shows after the next rebuild.
    if (c->isMonitoring()) {
        auto *stop = new QPushButton;
        stop->setObjectName(QStringLiteral("stopMonitorLog"));
        stop->setMinimumSize(155, 48);
        // The button has no text of its own; two labels inside it let the percentage have its own
        // colour and weight.
        auto *stopLayout = new QHBoxLayout(stop);
        // The conversion drops any fraction, so 99.7 would read 99% and not 100%.
        auto *progress = new QLabel(QString::number(int(c->monitorLogProgress())) + QLatin1Char('%'));
        progress->setTextFormat(Qt::PlainText);
        progress->setStyleSheet(QStringLiteral("color: #2e7d32; font-weight: bold;"));
        auto *stopText = new QLabel(translated(QStringLiteral(u"停止日志")));
        stopText->setTextFormat(Qt::PlainText);
        stopLayout->addWidget(progress);
        stopLayout->addWidget(stopText);
        // Its texts are labels inside it: the button carries them for assistive technology.
        stop->setAccessibleName(progress->text() + QLatin1Char(' ') + stopText->text());
        connect(stop, &QPushButton::clicked, this, [c] { c->stopMonitorLog(); });
        monitorRow->addWidget(stop);
    }
    monitorRow->addStretch();
    auto *monitorControls = new QWidget;
    // The buttons were added while the row had no widget; setLayout() makes them children of this
    // one.
    monitorControls->setLayout(monitorRow);
    monitorRow->setContentsMargins(0, 0, 0, 0);
    addRow(grid, QStringLiteral(u"日志监控"), monitorControls);

    content->addLayout(grid);
    // Takes the free height, which keeps the footer at the bottom.
    content->addStretch();
    auto *footer = new QLabel(QStringLiteral(u"Copyright © Dorvik. All rights reserved."));
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignCenter);
    content->addWidget(footer);
}
