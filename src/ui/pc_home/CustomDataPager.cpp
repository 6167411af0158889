/*
 * Shows a sliding strip of page buttons, a total and a page-size box, and reports the operator's
 * choices through callbacks. New data enters through setFields(), which settles the page and size
 * before redrawing; button presses go through goTo(), which updates the strip and then reports the
 * new page. Page indexes are 0-based throughout, with 1 added just for the button text and names.
 * The numbered buttons are reused, and their pageIndex property says which page a button stands
 * for at the moment.
 */
#include "CustomDataPager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "fleet/PcTableDataSource.h"
#include "ui/sheet/ChoiceToggle.h"
#include "ui/sheet/ComboChoice.h"

CustomDataPager::CustomDataPager(Fields fields, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, endGap, 0);
    row->setSpacing(0);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(0);
    m_first = makeButton(QStringLiteral("pagerFirst"), QStringLiteral(u"«"));
    m_previous = makeButton(QStringLiteral("pagerPrevious"), QStringLiteral(u"‹"));
    strip->addWidget(m_first);
    strip->addWidget(m_previous);
    for (int i = 0; i < maxNumberedButtons; ++i) {
        // Left without name or text: refreshStrip() gives both according to the page the slot
        // shows.
        QToolButton *button = makeButton(QString(), QString());
        button->setCheckable(true);
        m_numbered.append(button);
        strip->addWidget(button);
    }
    m_next = makeButton(QStringLiteral("pagerNext"), QStringLiteral(u"›"));
    m_last = makeButton(QStringLiteral("pagerLast"), QStringLiteral(u"»"));
    strip->addWidget(m_next);
    strip->addWidget(m_last);
    row->addLayout(strip);

    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("pagerTotal"));
    m_total->setTextFormat(Qt::PlainText);
    m_total->setContentsMargins(buttonInset * 2, 0, 0, 0);
    row->addWidget(m_total);
    row->addStretch(1);

    m_rowsDropDown = new QComboBox(this);
    ComboChoice::follow(m_rowsDropDown);
    m_rowsDropDown->setObjectName(QStringLiteral("pagerRowsPerPage"));
    m_rowsDropDown->setMaximumWidth(maxDropDownWidth);
    m_rowsDropDown->setFrame(false);
    row->addWidget(m_rowsDropDown);

    connect(m_first, &QToolButton::clicked, this, [this] { goTo(0); });
    connect(m_previous, &QToolButton::clicked, this, [this] { goTo(m_currentPage - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goTo(m_currentPage + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { goTo(pageCount() - 1); });
    for (QToolButton *button : std::as_const(m_numbered)) {
        // Both callbacks read pageIndex when they run, because the same button stands for
        // different pages as the strip slides.
        ChoiceToggle::follow(
            button, [this, button] { return button->property("pageIndex").toInt() == m_currentPage; },
            [this, button] { goTo(button->property("pageIndex").toInt()); });
    }
    // QComboBox emits activated for a user's choice, not for changes made in code, so
    // fillDropDown() can't trigger a page-size report.
    connect(m_rowsDropDown, &QComboBox::activated, this, &CustomDataPager::onDropDownActivated);

    // Comes last because it writes to the widgets created above.
    setFields(std::move(fields));
}

void CustomDataPager::setFields(Fields fields)
{
    // The delegate has to be read before fields is moved from.
    m_delegate = fields.delegate;
    m_fields = std::move(fields);
    if (m_fields.currentPage)
        m_currentPage = *m_fields.currentPage;
    if (m_fields.rowsPerPage)
        _rowsPerPage = *m_fields.rowsPerPage;
    // Pulls the page back when the count shrinks: index 4 with 3 pages becomes 2. This happens
    // without calling onPageNavigationEnd, so a refresh doesn't itself ask for a load.
    m_currentPage = std::clamp(m_currentPage, 0, pageCount() - 1);
    m_total->setText(QStringLiteral("Total: ") + QString::number(m_fields.totalCount));
    fillDropDown();
    refreshStrip();
}

int CustomDataPager::pageCount() const
{
    // Rounds a partial page up, so 2.1 gives 3. NaN, infinities and values below 1 give 1, and the
    // cap keeps the conversion within int. The result is at least 1, which the clamps to
    // pageCount() - 1 depend on.
    const double count = m_fields.pageCount;
    if (!std::isfinite(count) || count < 1)
        return 1;
    return int(std::min(std::ceil(count), 1e9));
}

QToolButton *CustomDataPager::makeButton(const QString &objectName, const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAutoRaise(true);
    button->setMinimumSize(32, 32);
    button->setContentsMargins(buttonInset, buttonInset, buttonInset, buttonInset);
    return button;
}

void CustomDataPager::goTo(int index)
{
    const int target = std::clamp(index, 0, pageCount() - 1);
    if (target != m_currentPage) {
        m_currentPage = target;
        refreshStrip();
        // Called after the page and the strip are updated, so a handler that calls setFields() at
        // once finds the new page in place.
        if (m_fields.onPageNavigationEnd)
            m_fields.onPageNavigationEnd(target);
    } else {
        // A press on the page already shown keeps the numbered button checked.
        refreshStrip();
    }
}

// A window of at most five numbered pages, the current one in the middle where it can be.
void CustomDataPager::refreshStrip()
{
    const int count = pageCount();
    const int shown = std::min(count, int(maxNumberedButtons));
    // Puts two pages before the current one, then clamps at the ends. With 10 pages, index 4
    // starts at 2 and shows 3 to 7; index 9 would start at 7 but is held at 5 and shows 6 to 10.
    // With fewer than five pages, start is 0.
    const int start = std::clamp(m_currentPage - maxNumberedButtons / 2, 0, count - shown);
    for (int slot = 0; slot < m_numbered.size(); ++slot) {
        QToolButton *button = m_numbered.at(slot);
        const bool used = slot < shown;
        button->setVisible(used);
        if (!used) {
            // Clears the name so that a hidden slot can't be found under the page it showed
            // earlier.
            button->setObjectName(QString());
            continue;
        }
        const int index = start + slot;
        button->setProperty("pageIndex", index);
        button->setText(QString::number(index + 1));
        button->setObjectName(QStringLiteral("pagerPage") + QString::number(index + 1));
        button->setChecked(index == m_currentPage);
    }
    m_first->setEnabled(m_currentPage > 0);
    m_previous->setEnabled(m_currentPage > 0);
    m_next->setEnabled(m_currentPage < count - 1);
    m_last->setEnabled(m_currentPage < count - 1);
}

void CustomDataPager::fillDropDown()
{
    QList<int> current;
    for (int i = 0; i < m_rowsDropDown->count(); ++i)
        current.append(m_rowsDropDown->itemData(i).toInt());
    // The list is rebuilt just when the offered sizes differ, so a routine refresh leaves the
    // entries alone.
    if (current != m_fields.availableRowsPerPage) {
        const QSignalBlocker blocker(m_rowsDropDown);
        m_rowsDropDown->clear();
        for (const int rows : std::as_const(m_fields.availableRowsPerPage))
            m_rowsDropDown->addItem(QString::number(rows), rows);
    }
    const QSignalBlocker blocker(m_rowsDropDown);
    // findData() gives -1 for a size that isn't offered; the box then shows no choice while
    // _rowsPerPage keeps its value.
    m_rowsDropDown->setCurrentIndex(m_rowsDropDown->findData(_rowsPerPage));
}

void CustomDataPager::onDropDownActivated(int row)
{
    if (row < 0)
        return;
    // Stored before reporting, so a setFields() call from the handler selects the new size. The
    // current page isn't changed here.
    _rowsPerPage = m_rowsDropDown->itemData(row).toInt();
    if (m_fields.onRowsPerPageChanged)
        m_fields.onRowsPerPageChanged(_rowsPerPage);
}
