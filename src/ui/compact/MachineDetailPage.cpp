/*
 * Lists the fields of one machine record in a two-column grid, with a refresh button and the raw
 * reply below. The controller owns the data: the button calls it, its changed signal leads to
 * showState(), and that copies the rows, the button state and the raw text into the widgets. A
 * click on a value opens its full content in a dialog, and notConnected opens a message instead.
 * Theme changes also go through showState(), since the key colour is stored in the items.
 */
#include "MachineDetailPage.h"

#include "compact/MachineDetailController.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "ui/app/Navigator.h"
#include "ui/compact/CompactText.h"
#include "ui/dialog/AlertDialog.h"
#include "ui/grid/GridView.h"
#include "ui/i18n/CustomMaterialLocalizations.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

namespace {

constexpr int kKeyWidth = 100;
constexpr int kInset = 15;

} // namespace

MachineDetailPage::MachineDetailPage(MachineLogModel machineLog, QWidget *parent)
    : QWidget(parent)
    , m_controller(new MachineDetailController(std::move(machineLog), this))
    , m_fields(new GridView(this))
    , m_fieldModel(new QStandardItemModel(0, 2, this))
    , m_refresh(new QPushButton(this))
    , m_originLog(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("machineDetailPage"));
    setAutoFillBackground(true);
    logger.i(QStringLiteral(u"MachineDetailPage 矿机详情挂载"));

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 6, 16, 6);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(24, 24));
    CompactText::bindName(back, &CustomMaterialLocalizations::backButtonTooltip);
    ThemeBinding::bind(back, [back] {
        back->setIcon(AppIcons::icon(QStringLiteral("back"), AppTheme::currentScheme().onSurface, 24));
    });
    connect(back, &QToolButton::clicked, this, [] {
        if (Navigator *navigator = Navigator::instance())
            navigator->pop();
    });
    QLabel *title = CompactText::plain(20, bar);
    title->setObjectName(QStringLiteral("detailTitle"));
    // The constructor's argument was moved into the controller, so the record has to be read back
    // from there. A missing address gives an empty title.
    title->setText(m_controller->machineLog().ip.value_or(QString()));
    barRow->addWidget(back);
    barRow->addWidget(title, 1);

    m_fields->setObjectName(QStringLiteral("detailFields"));
    m_fields->setModel(m_fieldModel);
    // Assistive technology presses a value as a tap does.
    m_fields->setPressesCells(true);
    m_fields->horizontalHeader()->hide();
    m_fields->verticalHeader()->hide();
    m_fields->setShowGrid(false);
    m_fields->setFrameShape(QFrame::NoFrame);
    m_fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fields->setSelectionMode(QAbstractItemView::NoSelection);
    m_fields->setWordWrap(false);
    m_fields->setTextElideMode(Qt::ElideRight);
    m_fields->setColumnWidth(0, kKeyWidth);
    // Hidden headers still govern the column widths: the keys keep their fixed 100 pixels and the
    // values take what is left.
    m_fields->horizontalHeader()->setStretchLastSection(true);
    connect(m_fields, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Only the value column opens the dialog; a click on a key does nothing.
        if (index.column() == 1)
            showContent(index.row());
    });

    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    TranslationBinding::bind(m_refresh, [this] { m_refresh->setText(TranslationBinding::tr(QStringLiteral(u"刷新"))); });
    connect(m_refresh, &QPushButton::clicked, m_controller, &MachineDetailController::refreshMachineLog);

    m_originLog->setObjectName(QStringLiteral("originLog"));
    m_originLog->setReadOnly(true);
    QFont logFont = m_originLog->font();
    logFont.setPixelSize(18);
    m_originLog->setFont(logFont);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(kInset, kInset, kInset, 0);
    body->setSpacing(0);
    // The grid and the raw log share the free height 2 to 1, so 600 free pixels give about 400 and
    // 200. While the log is hidden the grid gets all of it.
    body->addWidget(m_fields, 2);
    body->addSpacing(10);
    body->addWidget(m_refresh);
    body->addSpacing(10);
    body->addWidget(m_originLog, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    connect(m_controller, &MachineDetailController::changed, this, &MachineDetailPage::showState);
    connect(m_controller, &MachineDetailController::notConnected, this, [this] {
        AlertDialog::open(this, QStringLiteral(u"提示"), TranslationBinding::tr(QStringLiteral(u"未连接到机器请稍后再试")));
    });
    // The keys' blue follows the theme.
    ThemeBinding::bind(this, [this] { showState(); });
}

MachineDetailPage::~MachineDetailPage()
{
    logger.i(QStringLiteral(u"MachineDetailPage 矿机详情卸载"));
}

// Redraws the whole page from the controller and keeps nothing from the last call, so it may run
// at any time and as often as needed.
void MachineDetailPage::showState()
{
    const QList<MachineDetailController::Row> &rows = m_controller->machineMap();
    // Trims or extends the model before the cells are replaced: going from 12 rows to 9 drops the
    // last three, which would otherwise stay as stale fields.
    m_fieldModel->setRowCount(int(rows.size()));
    const QColor keyColour = AppColors::detailKeyColor(AppTheme::currentScheme());
    for (int row = 0; row < rows.size(); ++row) {
        auto *key = new QStandardItem(rows.at(row).key);
        key->setForeground(keyColour);
        // The model takes ownership of the item and deletes the one it replaces, so repeated calls
        // do not pile up items.
        m_fieldModel->setItem(row, 0, key);
        const QString &display = rows.at(row).display;
        // A value shown as 65 becomes ": 65"; an empty one leaves the cell blank, without a lone
        // colon.
        m_fieldModel->setItem(row, 1, new QStandardItem(display.isEmpty() ? QString() : QStringLiteral(": ") + display));
    }
    m_refresh->setEnabled(m_controller->canRefresh());
    m_originLog->setPlainText(m_controller->originLog());
    // Hidden while there is no raw text, so no empty box takes up space.
    m_originLog->setVisible(!m_controller->originLog().isEmpty());
}

void MachineDetailPage::showContent(int row)
{
    const QList<MachineDetailController::Row> &rows = m_controller->machineMap();
    // The row number comes from the view, while the list belongs to the controller, so it is
    // checked against the list as it is now.
    if (row < 0 || row >= rows.size())
        return;
    logger.i(LogText::outside(rows.at(row).value));
    // Uses the row's value, not the display text that the grid shows and may cut short with an
    // ellipsis.
    AlertDialog::open(this, QStringLiteral(u"内容"), rows.at(row).value, QStringLiteral(u"确定"));
}
