/*
 * Lays out the fleet page and acts as the view its controller talks to. Changes come in as update
 * ids or as a scanning signal, and small rebuild methods then read the controller's state afresh
 * instead of keeping a copy. User input goes straight to the controller, which in turn calls back
 * here for dialogs, sheets, pickers, menus and loading indicators. The page also settles the
 * controller's lifetime: it uses a registered one, takes back a retired one or creates one, and
 * its destructor undoes just what the constructor did.
 */
#include "PcHomePage.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "fleet/FleetUpdateIds.h"
#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "settings/PcSettingController.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcNavigatorController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/RetiredController.h"
#include "fleet/RowSelection.h"
#include "settings/SettingUpdateIds.h"
#include "ui/sheet/CurrentPageOnly.h"
#include "ui/dialog/AdminAccountDialog.h"
#include "ui/dialog/AlertDialog.h"
#include "ui/dialog/ConfirmDialog.h"
#include "ui/dialog/DialogBarrier.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/ChangeIpSheetPage.h"
#include "ui/loading/Loading.h"
#include "ui/pc_home/ChangePoolSheetPage.h"
#include "ui/pc_home/CommonCommandSheetPage.h"
#include "ui/pc_home/CustomColumnsSheetPage.h"
#include "ui/pc_home/CustomDataPager.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetSelectionBar.h"
#include "ui/pc_home/FleetSelectionSlot.h"
#include "ui/pc_home/FleetSnackBar.h"
#include "ui/pc_home/PcSearchWidget.h"
#include "ui/pc_home/MachineDetailSheetPage.h"
#include "ui/pc_home/MonitorLogSheetPage.h"
#include "ui/pc_home/SendCommandSheetPage.h"
#include "ui/pc_home/SwitchModeSheetPage.h"
#include "ui/pc_home/UpgradeSheetPage.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeSwitcher.h"

namespace {

const QString kHomeTooltip = QStringLiteral("home_tooltip");
constexpr int kProgressSteps = 1000;
constexpr int kMenuItemHeight = 48;

// The empty-state picture: an open tray, drawn in the theme's muted colour.
QPixmap emptyPicture(int width, const QColor &color)
{
    // Nearly all measures are shares of the width: 300 gives a picture 225 high with a pen of 5,
    // and 180 gives one 135 high with a pen of 3. The corner radius stays 8 at both sizes.
    const int height = width * 3 / 4;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(2, width / 60));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const QRectF tray(width * 0.12, height * 0.45, width * 0.76, height * 0.4);
    QPainterPath path;
    path.moveTo(tray.left(), tray.top());
    path.lineTo(tray.left() + tray.width() * 0.3, tray.top());
    // The upper edge is level for the first 30 percent, drops by a quarter of the tray's height by
    // 36 percent, and rises again as a mirror image on the right.
    path.lineTo(tray.left() + tray.width() * 0.36, tray.top() + tray.height() * 0.25);
    path.lineTo(tray.right() - tray.width() * 0.36, tray.top() + tray.height() * 0.25);
    path.lineTo(tray.right() - tray.width() * 0.3, tray.top());
    path.lineTo(tray.right(), tray.top());
    painter.drawPath(path);
    painter.drawRoundedRect(tray, 8, 8);
    painter.drawLine(QPointF(tray.left() + tray.width() * 0.1, tray.top()), QPointF(tray.left() + tray.width() * 0.25, height * 0.15));
    painter.drawLine(QPointF(tray.right() - tray.width() * 0.1, tray.top()), QPointF(tray.right() - tray.width() * 0.25, height * 0.15));
    painter.drawLine(QPointF(width * 0.5, height * 0.08), QPointF(width * 0.5, height * 0.3));
    return pixmap;
}

// A file or folder picker over the window, which is dimmed behind it like behind any dialog,
// that goes with `page` as a Cancel once the page is gone.
QFileDialog *newPicker(QWidget *page, const QString &title)
{
    auto *dialog = new QFileDialog(page->window(), TranslationBinding::tr(title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogBarrier::cover(dialog);
    // Queued, so the reject runs later from the event loop and not in the middle of the page's
    // destruction. The picker's parent is the window, so it would otherwise stay open.
    QObject::connect(page, &QObject::destroyed, dialog, &QDialog::reject, Qt::QueuedConnection);
    return dialog;
}

} // namespace

// The order matters: the controller comes first because the child widgets are built around it, the
// signals are connected once the widgets their slots touch exist, and the first full rebuild comes
// after that.
PcHomePage::PcHomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fleetPage"));
    ServiceRegistry &registry = ServiceRegistry::instance();
    // A controller that is already registered belongs to someone else: it gets neither onInit()
    // nor onReady() from this page, and the destructor leaves it in the registry.
    m_controller = registry.find<PcHomeController>();
    bool returned = false;
    if (!m_controller) {
        // A controller whose work went on while the window was narrow comes back with the page,
        // so the page shows that work and no second run starts beside it.
        if (std::shared_ptr<PcHomeController> kept = RetiredController::takeBack()) {
            // Ownership goes back to the registry; the page keeps just the pointer.
            m_controller = registry.putBack(std::move(kept));
            returned = true;
        } else {
            m_controller = registry.put(std::make_unique<PcHomeController>());
        }
        m_registeredHere = true;
    }
    m_controller->setView(this);
    // A controller taken back is not initialised a second time; it gets onReturn() at the end of
    // the constructor instead of onReady().
    if (m_registeredHere && !returned)
        m_controller->onInit();
    PcHomeController *c = m_controller;

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("mainPanel"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(8);

    m_progress = new QProgressBar(m_panel);
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();
    panel->addWidget(m_progress);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 0);
    header->setSpacing(0);
    m_search = new PcSearchWidget({[c](const QString &text) { c->onSubmitted(text); }, c->searchController(),
                                   TranslationBinding::tr(QStringLiteral(u"搜索IP"))},
                                  m_panel);
    m_search->setObjectName(QStringLiteral("homeSearch"));
    m_search->setFixedSize(350, 40);
    header->addWidget(m_search);
    header->addStretch(1);
    m_rescan = new QPushButton(m_panel);
    m_rescan->setObjectName(QStringLiteral("rescan"));
    connect(m_rescan, &QPushButton::clicked, c, &PcHomeController::reScan);
    header->addWidget(m_rescan);
    header->addSpacing(10);
    m_customColumns = new QPushButton(m_panel);
    m_customColumns->setObjectName(QStringLiteral("customColumns"));
    connect(m_customColumns, &QPushButton::clicked, this, [this] { CustomColumnsSheetPage::open(this, m_controller); });
    header->addWidget(m_customColumns);
    panel->addLayout(header);

    // Created without a parent, because the slot on the next line makes the bar its own child.
    m_selectionBar = new FleetSelectionBar([c](const QString &key) { c->onSegmentPressed(key); });
    panel->addWidget(new FleetSelectionSlot(m_selectionBar, m_panel));

    m_tableStack = new QStackedWidget(m_panel);
    m_tableStack->setObjectName(QStringLiteral("tableStack"));
    m_grid = new FleetGrid(c, m_tableStack);
    m_emptyState = new QLabel(m_tableStack);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    m_emptyState->setAlignment(Qt::AlignCenter);
    m_tableStack->addWidget(m_grid);
    m_tableStack->addWidget(m_emptyState);
    CurrentPageOnly::follow(m_tableStack);
    auto *tableBox = new QVBoxLayout;
    tableBox->setContentsMargins(10, 0, 10, 10);
    tableBox->addWidget(m_tableStack);
    panel->addLayout(tableBox, 1);

    auto *pagerRow = new QHBoxLayout;
    pagerRow->setContentsMargins(0, 0, 0, 0);
    pagerRow->setSpacing(0);
    m_currentPlace = new QLabel(this);
    m_currentPlace->setObjectName(QStringLiteral("currentPlace"));
    m_currentPlace->setTextFormat(Qt::PlainText);
    // Together with the ignored size policy this takes the text's width out of the layout, so a
    // long place name is cut off instead of widening the page.
    m_currentPlace->setMinimumWidth(0);
    m_currentPlace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont placeFont = m_currentPlace->font();
    placeFont.setPixelSize(15);
    placeFont.setWeight(QFont::Medium);
    m_currentPlace->setFont(placeFont);
    pagerRow->addSpacing(20);
    pagerRow->addWidget(m_currentPlace, 1);
    m_pager = new CustomDataPager(pagerFields(), this);
    m_pager->setObjectName(QStringLiteral("dataPager"));
    pagerRow->addWidget(m_pager, 2);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 0, 0, 0);
    outer->setSpacing(4);
    outer->addWidget(m_panel, 1);
    outer->addLayout(pagerRow);

    connect(c, &PcHomeController::updated, this, &PcHomePage::onUpdated);
    connect(c, &PcHomeController::isScanningChanged, this, &PcHomePage::onScanningChanged);
    // Without a place service there is nothing to follow, and the label and its tooltip simply
    // stay without a place.
    if (auto *places = PlaceService::to()) {
        connect(places, &PlaceService::changed, this, [this] {
            rebuildCurrentPlace();
            rebuildPlaceTooltip();
        });
    }
    if (auto *themes = ServiceRegistry::instance().find<ThemeSwitcher>())
        connect(themes, &ThemeSwitcher::themeChanged, this, &PcHomePage::applyTheme);
    TranslationBinding::bind(this, [this] { retranslate(); });

    applyTheme();
    rebuildAll();
    // Called by hand once because a scan may already be running, for instance in a controller that
    // was taken back, and no change signal would announce it.
    onScanningChanged();
    // The ready step runs once the page has been laid out.
    if (returned)
        QTimer::singleShot(0, c, &PcHomeController::onReturn);
    else if (m_registeredHere)
        QTimer::singleShot(0, c, &PcHomeController::onReady);
}

// There are three cases. A controller registered by this page is closed, taken out of the registry
// and handed on; one registered elsewhere only loses its view; and if the registry now holds a
// different controller or none, nothing is called.
PcHomePage::~PcHomePage()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (m_registeredHere && registry.find<PcHomeController>() == m_controller) {
        m_controller->onClose();
        // The grid and the pager let go of the data source before it goes.
        delete m_grid;
        delete m_pager;
        // take() moves the ownership out of the registry. A controller that is kept here for its
        // running work is the one that takeBack() can return to the next page.
        RetiredController::keepWhileBusy(registry.take<PcHomeController>());
    } else if (registry.find<PcHomeController>() == m_controller) {
        m_controller->setView(nullptr);
    }
}

// The page-wide id covers the others, so the rest of the list is skipped after it. Otherwise one
// announcement may carry several ids, and each matching part is rebuilt. Only the page-wide id
// also applies the grid's columns again.
void PcHomePage::onUpdated(const QStringList &ids)
{
    if (ids.contains(FleetUpdateIds::pcHome)) {
        rebuildAll();
        return;
    }
    if (ids.contains(FleetUpdateIds::dataTable))
        rebuildTable();
    if (ids.contains(FleetUpdateIds::dataPager))
        rebuildPager();
    if (ids.contains(FleetUpdateIds::segmentButton))
        m_selectionBar->setCount(m_controller->multipleMap().size());
    if (ids.contains(FleetUpdateIds::scanProgress))
        rebuildProgress();
    if (ids.contains(kHomeTooltip))
        rebuildPlaceTooltip();
}

void PcHomePage::rebuildAll()
{
    m_grid->applyColumns();
    rebuildTable();
    rebuildPager();
    rebuildProgress();
    m_selectionBar->setCount(m_controller->multipleMap().size());
    rebuildCurrentPlace();
    rebuildPlaceTooltip();
}

// Chooses between the grid and the empty picture; it moves no rows, since the grid was built on
// the controller and shows them itself.
void PcHomePage::rebuildTable()
{
    if (!m_controller->dataSource()->rows().isEmpty()) {
        m_tableStack->setCurrentWidget(m_grid);
        return;
    }
    const bool scanning = m_controller->isScanning();
    const ColorScheme &scheme = AppTheme::currentScheme();
    // A scheme without this colour leaves it invalid, so the palette's mid tone stands in. This is
    // why changeEvent() has to redraw the picture when the palette changes.
    QColor muted = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : palette().color(QPalette::Mid);
    muted.setAlphaF(0.6f);
    // Scanning: "assets/images/nothing.png" (180 wide); otherwise "assets/images/empty_data.png" (300 wide).
    m_emptyState->setPixmap(emptyPicture(scanning ? 180 : 300, muted));
    // Records which of the two pictures is up, which the pixmap alone does not tell.
    m_emptyState->setProperty("scanning", scanning);
    m_tableStack->setCurrentWidget(m_emptyState);
}

// The counts are values taken at the time of the call, so the pager needs a fresh set through
// rebuildPager() whenever they change. The controller's page 3 is passed as 2, because the pager
// gets an index one lower.
CustomDataPager::Fields PcHomePage::pagerFields() const
{
    PcHomeController *c = m_controller;
    // The strip marks the page the grid shows, whoever reloaded it.
    return {c->dataSource(), c->calculatePageCount(), c->totalCount(), {500, 1000, 2000},
            [c](std::optional<int> n) { c->changeRowsPerPage(n); }, [c](int index) { c->onPageNavigationEnd(index); },
            c->pageIndex() - 1, c->rowsPerPage()};
}

void PcHomePage::rebuildPager()
{
    m_pager->setFields(pagerFields());
}

void PcHomePage::rebuildProgress()
{
    const int done = m_controller->scanDone();
    const int total = m_controller->scanTotal();
    // 30 of 120 gives 250 of the 1000 steps. The product is formed in 64 bits because 3,000,000
    // times 1000 no longer fits a 32-bit int, and a total of zero gives 0 instead of a division by
    // zero.
    m_progress->setValue(done > 0 && total > 0 ? static_cast<int>(qint64(done) * kProgressSteps / total) : 0);
}

void PcHomePage::onScanningChanged()
{
    const bool scanning = m_controller->isScanning();
    m_progress->setVisible(scanning);
    rebuildProgress();
    m_rescan->setEnabled(!scanning);
    // The empty picture has a different size while scanning, so it must be chosen again even
    // though no rows changed.
    rebuildTable();
}

void PcHomePage::rebuildCurrentPlace()
{
    const PlaceService *places = PlaceService::to();
    const std::optional<Place> place = places ? places->currentPlace() : std::nullopt;
    // No service, no current place and a place without a name all end as an empty name after the
    // colon.
    const QString name = place ? place->placeName.value_or(QString()) : QString();
    m_currentPlace->setText(TranslationBinding::tr(QStringLiteral(u"当前场地")) + QStringLiteral(": ") + name);
}

void PcHomePage::rebuildPlaceTooltip()
{
    const PlaceService *places = PlaceService::to();
    const QStringList segments = places ? places->currentEnableSegment() : QStringList();
    const ColorScheme &scheme = AppTheme::currentScheme();
    const QString tertiary = (scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary).name();
    // Segment texts are typed by operators: escaped, never read as markup.
    QString list;
    for (const QString &segment : segments)
        list += QStringLiteral("<div style=\"margin-bottom:5px;\">") + segment.toHtmlEscaped() + QStringLiteral("</div>");
    // The three texts go into a single arg() call, which fills all places in one pass. Chained
    // calls would also replace a "%2" that happens to stand inside a segment text.
    m_currentPlace->setToolTip(QStringLiteral("<div style=\"color:%1;\"><span style=\"font-size:16px; font-weight:bold;\">%2</span>"
                                              "<br><br><div style=\"width:200px;\">%3</div></div>")
                                   .arg(tertiary, TranslationBinding::tr(QStringLiteral(u"启用的网段")).toHtmlEscaped(), list));
    // A tooltip takes its style from the widget it belongs to, so the colours are set on the
    // label; the QToolTip selector keeps them off the label itself.
    m_currentPlace->setStyleSheet(QStringLiteral("QToolTip { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }")
                                      .arg(scheme.background.name(), scheme.primary.name()));
}

void PcHomePage::applyTheme()
{
    const ColorScheme &scheme = AppTheme::currentScheme();
    // The id selector keeps the background and rounded corners off the panel's children, and
    // HexArgb preserves the colour's alpha, which the plain name would drop.
    m_panel->setStyleSheet(QStringLiteral("#mainPanel { background: %1; border-radius: 15px; }")
                               .arg(AppColors::settingPageMainBackgroundColor(scheme).name(QColor::HexArgb)));
    const QColor bar = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                             "QProgressBar::chunk { background: %1; }")
                                  .arg(bar.name()));
    m_grid->applyTheme();
    // The empty picture and the tooltip have theme colours baked into their pixmap and markup, so
    // both are made again.
    rebuildTable();
    rebuildPlaceTooltip();
}

void PcHomePage::retranslate()
{
    m_rescan->setText(TranslationBinding::tr(QStringLiteral(u"重新扫描")));
    m_customColumns->setText(TranslationBinding::tr(QStringLiteral(u"自定义列")));
    m_search->setHintText(TranslationBinding::tr(QStringLiteral(u"搜索IP")));
    // The place label and its tooltip mix translated words with service data, so they are put
    // together again from both.
    rebuildCurrentPlace();
    rebuildPlaceTooltip();
    m_grid->applyColumns();
}

void PcHomePage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Covers palette changes that arrive without the theme signal.
    if (event->type() == QEvent::PaletteChange)
        rebuildTable();
}

// ---- what the controller asks of its page ----

void PcHomePage::alert(const QString &title, const QString &message)
{
    // Only the message is translated here; the title is handed on as it came.
    AlertDialog::open(this, title, TranslationBinding::tr(message), QStringLiteral(u"确定"), QStringLiteral("fleetAlert"));
}

void PcHomePage::notice(const QString &title, const QString &message)
{
    AlertDialog::openAlone(title, this, title, TranslationBinding::tr(message), QStringLiteral(u"确定"),
                           QStringLiteral("fleetAlert"));
}

void PcHomePage::confirm(const QString &title, const QString &message, const QString &okLabel,
                         const QString &cancelLabel, std::function<void(bool ok)> answer)
{
    ConfirmDialog::open(this, title, message, okLabel, cancelLabel, std::move(answer));
}

void PcHomePage::showSnackBar(const SnackBar &snackBar)
{
    FleetSnackBar::show(this, snackBar);
}

// Each known sheet becomes a builder, a function that makes the page's widget when the modal sheet
// calls it. An unknown one is logged and returns before anything is shown.
void PcHomePage::openSheet(const SheetRequest &request)
{
    ModalSheet::Builder builder;
    switch (request.sheet) {
    case Sheet::Busy:
        builder = [] { return CommonCommandSheetPage::build(); };
        break;
    case Sheet::SendCommand:
        builder = [this] { return SendCommandSheetPage::build(m_controller); };
        break;
    case Sheet::MachineDetail:
        // The id is copied into the builder, because the request is only a reference and need not
        // last until the builder runs.
        builder = [this, id = request.recordId] { return MachineDetailSheetPage::build(m_controller, id); };
        break;
    case Sheet::ChangePool:
        builder = [this] { return ChangePoolSheetPage::build(m_controller); };
        break;
    case Sheet::SwitchMode:
        builder = [this] { return SwitchModeSheetPage::build(m_controller); };
        break;
    case Sheet::MonitorLog:
        builder = [this] { return MonitorLogSheetPage::build(m_controller); };
        break;
    case Sheet::ChangeIp:
        builder = [this] { return ChangeIpSheetPage::build(m_controller); };
        break;
    case Sheet::Upgrade:
        builder = [this] { return UpgradeSheetPage::build(m_controller); };
        break;
    default:
        logger.i(QStringLiteral("fleet page: this operation's sheet is not available yet"));
        return;
    }
    ModalSheet::Options options;
    // The casts cut off fractions, so a width of 480.5 becomes 480.
    options.bounds.minDialogWidth = static_cast<int>(request.minWidth);
    options.bounds.maxDialogWidth = static_cast<int>(request.maxWidth);
    options.bounds.minHeightShare = request.minHeightShare;
    options.bounds.maxHeightShare = request.maxHeightShare;
    options.owner = m_controller;
    ModalSheet *sheet = ModalSheet::show(this, builder, options);
    // The sheets go with the page: a controller kept for its running work outlives it.
    connect(this, &QObject::destroyed, sheet, &ModalSheet::closeLater);
}

void PcHomePage::showSettingsCategory(int page, int category)
{
    // The shell's and the settings console's controllers, registered here only when none is.
    ServiceRegistry &registry = ServiceRegistry::instance();
    PcNavigatorController *navigator = registry.find<PcNavigatorController>();
    if (!navigator)
        navigator = registry.put(std::make_unique<PcNavigatorController>());
    PcSettingController *settings = registry.find<PcSettingController>();
    if (!settings)
        settings = registry.put(std::make_unique<PcSettingController>());
    // Both controllers are in place before either is called, so the page change and the category
    // choice always have a receiver.
    navigator->handleScreenChanged(page);
    settings->onCategoryTap(category);
}

void PcHomePage::showMonitorLogProgress(double percent)
{
    // A run that starts makes sure a settings console is there to show it.
    PcSettingController *settings = m_controller->isMonitoring()
        ? PcSettingController::findOrRegister()
        : ServiceRegistry::instance().find<PcSettingController>();
    // While no run is active a console is only looked up and not created, so a progress value
    // without one is dropped.
    if (!settings)
        return;
    // The value is stored before the update is announced, so whoever rebuilds in response reads
    // the new percentage.
    settings->setMonitorLogProgress(percent);
    settings->update({SettingUpdateIds::basicSetting});
}

void PcHomePage::askAdminAccount(std::function<void(std::optional<AdminAccount>)> answer)
{
    AdminAccountDialog::open(this, std::move(answer));
}

void PcHomePage::closeTopSheet()
{
    ModalSheet::closeTop(this);
}

void PcHomePage::pickFile(const QString &title, const QStringList &extensions,
                          std::function<void(const QString &path)> picked)
{
    QFileDialog *dialog = newPicker(this, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    // The extensions "zip" and "bin" become the single filter "*.zip *.bin".
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    // The caller checks the extension: some platform dialogs match filters case-sensitively.
    connect(dialog, &QFileDialog::finished, this, [dialog, picked = std::move(picked)](int result) {
        // Runs for a Cancel too, with an empty path, so the caller gets an answer either way.
        // value(0) also gives an empty path if the accepted list has no entry.
        picked(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    dialog->open();
}

void PcHomePage::showLoading()
{
    Loading::show();
}

void PcHomePage::showSuccess(int delayMs)
{
    Loading::success(delayMs);
}

void PcHomePage::dismissLoading(int delayMs)
{
    Loading::dismiss(delayMs);
}

void PcHomePage::pickFolder(const QString &title, std::function<void(const QString &path)> picked)
{
    QFileDialog *dialog = newPicker(this, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // fileSelected is emitted only when the dialog is accepted, so a cancelled folder picker does
    // not call `picked`, unlike pickFile().
    connect(dialog, &QFileDialog::fileSelected, this, [picked = std::move(picked)](const QString &path) { picked(path); });
    dialog->open();
}

void PcHomePage::showContextMenu(const QPointF &position, const QList<MenuItem> &items,
                                 std::function<void(const QString &key)> chosen)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The style sheet sizes a menu item from its text and padding (a minimum height is not
    // read for menu items): the padding makes up the item's height.
    const int text = menu->fontMetrics().height();
    // A font 17 high gets 15 above and 16 below, which adds up to 48; the odd pixel goes to the
    // bottom. A font taller than 48 gets no padding at all.
    const int top = std::max(0, (kMenuItemHeight - text) / 2);
    const int bottom = std::max(0, kMenuItemHeight - text - top);
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: %1px 24px %2px 16px; }").arg(top).arg(bottom));
    for (const MenuItem &item : items) {
        QAction *action = menu->addAction(TranslationBinding::tr(item.value));
        action->setObjectName(QStringLiteral("rowMenuItem") + item.key);
        // Each action keeps its own copy of the callback and key, since popup() returns at once
        // and the trigger comes after this method, and possibly `items`, are gone.
        connect(action, &QAction::triggered, this, [chosen, key = item.key] { chosen(key); });
    }
    // popup() expects global screen coordinates, so the caller has to pass the position in those;
    // toPoint() rounds it to whole pixels.
    menu->popup(position.toPoint());
}
