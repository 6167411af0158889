/*
 * Shows one stored record in a stack of three pages: busy, field table and raw reply. _doInit()
 * reads the record at construction and again when the controller announces it, _buildContent()
 * fills the table, and _buildView() chooses the page from two pieces of state: whether a record
 * was read and whether raw text is held. The button clears the raw text if there is some and
 * otherwise requests it, with the answer arriving in a callback that may outlive the widget.
 */
#include "MachineDetailContent.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/helpers/HiUtils.h"
#include "fleet/MachineDetailAction.h"
#include "fleet/PcHomeController.h"
#include "ui/grid/CellWidgetTable.h"
#include "ui/sheet/CurrentPageOnly.h"
#include "ui/dialog/DialogBarrier.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/loading/Loading.h"
#include "ui/pc_home/BusyAnimation.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 20;
constexpr int kNameWidth = 100;
constexpr int kRowPadding = 4;
constexpr int kBarPadding = 16;
constexpr double kHeightShare = 0.8;
constexpr int kSuccessDelayMs = 1000;
constexpr int kCloseDelayMs = 500;

// The values are the stack's indexes, so the pages have to be inserted in this order.
enum Page {
    PageLoading,
    PageFields,
    PageRaw,
};

} // namespace

MachineDetailContent::MachineDetailContent(PcHomeController *controller, qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_id(id)
    , m_stack(new QStackedWidget(this))
    , m_fields(new CellWidgetTable(0, 2, this))
    , m_raw(new QPlainTextEdit(this))
    , m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("machine_detail_sheet_page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *busy = new QWidget(m_stack);
    busy->setObjectName(QStringLiteral("detailLoading"));
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new BusyAnimation(busy), 0, Qt::AlignCenter);
    m_stack->insertWidget(PageLoading, busy);

    m_fields->setObjectName(QStringLiteral("detailFields"));
    m_fields->horizontalHeader()->hide();
    m_fields->verticalHeader()->hide();
    m_fields->setShowGrid(false);
    m_fields->setFrameShape(QFrame::NoFrame);
    m_fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fields->setSelectionMode(QAbstractItemView::NoSelection);
    // With editing, selection and focus off the table only displays; cellClicked still fires and
    // opens the full value.
    m_fields->setFocusPolicy(Qt::NoFocus);
    m_fields->setWordWrap(false);
    m_fields->setTextElideMode(Qt::ElideRight);
    // Hidden scroll bars do not stop the wheel from scrolling, and the per-pixel mode below keeps
    // that from jumping by whole rows.
    m_fields->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fields->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_fields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_fields->horizontalHeader()->resizeSection(0, kNameWidth);
    m_fields->horizontalHeader()->setStretchLastSection(true);
    m_fields->verticalHeader()->setDefaultSectionSize(m_fields->fontMetrics().height() + 2 * kRowPadding);
    m_fields->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"));
    connect(m_fields, &QTableWidget::cellClicked, this, &MachineDetailContent::onFieldClicked);
    m_stack->insertWidget(PageFields, m_fields);

    m_raw->setObjectName(QStringLiteral("detailRaw"));
    m_raw->setReadOnly(true);
    m_raw->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_raw->setFrameShape(QFrame::NoFrame);
    m_raw->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_raw->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_stack->insertWidget(PageRaw, m_raw);
    CurrentPageOnly::follow(m_stack);
    // A scrolling view's own contents margins do not move its viewport: the pages sit in
    // the stack's margins instead.
    m_stack->setContentsMargins(kSide, 0, kSide, 0);
    layout->addWidget(m_stack, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    bar->addStretch(1);
    m_button->setObjectName(QStringLiteral("machine_detail_request_button"));
    bar->addWidget(m_button);
    layout->addLayout(bar);
    connect(m_button, &QPushButton::clicked, this, &MachineDetailContent::onButton);

    TranslationBinding::bind(this, [this] { _buildView(); });
    if (controller) {
        connect(controller, &PcHomeController::updated, this, [this](const QStringList &ids) {
            if (ids.contains(MachineDetailAction::detailUpdateId))
                _doInit();
        });
    }
    _doInit();
}

// dump() would put quotes and escapes into a string, so strings are taken as they are; numbers,
// objects and arrays go through dump().
QString MachineDetailContent::fullText(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The number 5 becomes ": 5" and null becomes ": null", while an empty string gives no text at
// all, not even the colon. An "updateAt" that is not an integer is shown like any other value.
QString MachineDetailContent::valueText(const QString &key, const nlohmann::ordered_json &value)
{
    const QString text = fullText(value);
    if (text.isEmpty())
        return QString();
    if (key == u"updateAt" && value.is_number_integer())
        return QStringLiteral(": ") + HiUtils::formatTimestamp(value.get<qint64>());
    return QStringLiteral(": ") + text;
}

void MachineDetailContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The height is read on show because the widget is in its final window by then. A window 1000
    // high gives a minimum of 800.
    setMinimumHeight(static_cast<int>(window()->height() * kHeightShare));
}

void MachineDetailContent::_doInit()
{
    logger.i(QStringLiteral(u"查询数据  ") + QString::number(m_id));
    const Result<MachineLogModel> record = MachineDetailAction::selectById(m_id);
    if (!record) {
        // The record is gone (a scan replaced the records): keep what is shown.
        logger.i(record.error());
        return;
    }
    // isLoading() looks at this value and _buildContent() dereferences it, so it is set before
    // both calls below.
    m_model = record.value();
    _buildContent();
    _buildView();
}

void MachineDetailContent::_buildContent()
{
    // items() refers to the object instead of copying it, so the JSON needs a named variable that
    // lasts through the loop.
    const nlohmann::ordered_json json = m_model->toJson();
    m_fields->setRowCount(static_cast<int>(json.size()));
    int row = 0;
    for (const auto &[key, value] : json.items()) {
        const QString name = QString::fromStdString(key);
        auto *nameItem = new QTableWidgetItem(name);
        nameItem->setForeground(AppColors::detailKeyColor(AppTheme::currentScheme()));
        auto *valueItem = new QTableWidgetItem(valueText(name, value));
        // Holds the value without the colon and with the time unformatted; onFieldClicked() reads
        // it from here.
        valueItem->setData(Qt::UserRole, fullText(value));
        // setItem() deletes the item it replaces, so reading the record again refreshes the table
        // in place.
        m_fields->setItem(row, 0, nameItem);
        m_fields->setItem(row, 1, valueItem);
        ++row;
    }
}

void MachineDetailContent::_buildView()
{
    if (isLoading()) {
        m_stack->setCurrentIndex(PageLoading);
        m_button->hide();
        return;
    }
    m_button->show();
    if (m_rawText.isEmpty()) {
        m_stack->setCurrentIndex(PageFields);
        m_button->setText(QStringLiteral("RAW"));
        m_button->setToolTip(TranslationBinding::tr(QStringLiteral(u"获取机器最新数据")));
    } else {
        // setPlainText() resets the scroll position and selection, so a rebuild with the same text
        // leaves the view alone.
        if (m_raw->toPlainText() != m_rawText)
            m_raw->setPlainText(m_rawText);
        m_stack->setCurrentIndex(PageRaw);
        m_button->setText(QStringLiteral("Format"));
        m_button->setToolTip(QString());
    }
}

void MachineDetailContent::onButton()
{
    // Going back to the fields needs no request, so it works even when the controller is gone.
    if (!m_rawText.isEmpty()) {
        m_rawText.clear();
        _buildView();
        return;
    }
    if (!m_controller || !m_model)
        return;
    Loading::show();
    // The reply may come after the sheet has closed; the callback checks this pointer before
    // touching the widget.
    const QPointer<MachineDetailContent> guard(this);
    m_controller->machineDetailAction()->getNewMachineDetail(*m_model, [guard](const QString &statistics) {
        // An empty reply counts as a failure. Stored below, it leaves m_rawText empty, so the
        // fields stay on screen and the button still asks for the raw reply.
        if (statistics.isEmpty())
            Loading::error(TranslationBinding::tr(QStringLiteral(u"请重试")));
        else
            Loading::success(kSuccessDelayMs);
        if (guard) {
            guard->m_rawText = statistics;
            guard->_buildView();
        }
        // Outside the guard, so the loading indicator is taken down even when the widget is gone.
        Loading::dismiss(kCloseDelayMs);
    });
}

void MachineDetailContent::onFieldClicked(int row, int column)
{
    const QTableWidgetItem *item = m_fields->item(row, 1);
    // Only the value column opens the alert, and a row without a value item is ignored.
    if (column != 1 || !item)
        return;
    const QString text = item->data(Qt::UserRole).toString();
    logger.i(LogText::outside(text));
    auto *box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("detailValueAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogBarrier::cover(box);
    // A message box detects rich text by default and would render a value that looks like markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(TranslationBinding::tr(QStringLiteral(u"内容")));
    box->setText(text);
    box->addButton(TranslationBinding::tr(QStringLiteral(u"确定")), QMessageBox::AcceptRole);
    // open() returns at once; the box deletes itself when closed.
    box->open();
}
