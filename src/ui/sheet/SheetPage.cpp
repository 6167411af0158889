#include "SheetPage.h"

#include "ui/i18n/TranslationBinding.h"
#include "ui/sheet/ModalSheetTitle.h"
#include "ui/sheet/SheetCloseButton.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int leadingBox = 40;
constexpr int topBarMargin = 12;
constexpr int actionBarPadding = 16;
} // namespace

SheetPage::SheetPage(Parts parts, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_body(parts.body ? parts.body : new QWidget)
{
    setObjectName(QStringLiteral("sheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (parts.topBar) {
        m_topBar = new QWidget(this);
        m_topBar->setObjectName(QStringLiteral("sheetTopBar"));
        auto *bar = new QHBoxLayout(m_topBar);
        bar->setContentsMargins(0, topBarMargin, 0, topBarMargin);
        bar->addSpacing(leadingBox);
        m_title = new ModalSheetTitle(QString(), Qt::AlignLeading, m_topBar);
        bar->addWidget(m_title, 1);
        bar->addWidget(new SheetCloseButton(std::move(parts.onClosed), m_topBar));
        layout->addWidget(m_topBar);
        const QString key = parts.titleKey;
        TranslationBinding::bind(m_title, [this, key]() { m_title->setText(TranslationBinding::tr(key)); });
    }

    m_scroll->setObjectName(QStringLiteral("sheetBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_body);
    // The scrolling area fills its widget with the window colour; the sheet paints its own.
    m_body->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    if (parts.actionBar) {
        m_actionBar = new QWidget(this);
        m_actionBar->setObjectName(QStringLiteral("sheetActionBar"));
        auto *bar = new QHBoxLayout(m_actionBar);
        bar->setContentsMargins(actionBarPadding, actionBarPadding, actionBarPadding, actionBarPadding);
        // Controls sit at the end; a bar that spreads over the width places its own.
        const bool spreads = parts.actionBar->sizePolicy().expandingDirections().testFlag(Qt::Horizontal);
        if (!spreads)
            bar->addStretch(1);
        bar->addWidget(parts.actionBar, spreads ? 1 : 0);
        layout->addWidget(m_actionBar);
    }
}

QSize SheetPage::sizeHint() const
{
    // The whole body, not the scrolling area's guess: the sheet grows with its content up
    // to its maximum height and scrolls beyond.
    int height = std::max(m_body->sizeHint().height(), m_scroll->minimumSizeHint().height());
    int width = m_body->sizeHint().width();
    if (m_topBar) {
        height += m_topBar->sizeHint().height();
        width = std::max(width, m_topBar->sizeHint().width());
    }
    if (m_actionBar)
        height += m_actionBar->sizeHint().height();
    return {width, height};
}

int SheetPage::contentHeight(int width) const
{
    // Measured as if the scroll bar took its room: the narrower body wraps no less, so the
    // scroll bar never has to appear and then stays for the lack of that room.
    const int bodyWidth = width - m_scroll->verticalScrollBar()->sizeHint().width();
    int height = m_body->hasHeightForWidth() ? m_body->heightForWidth(bodyWidth) : m_body->sizeHint().height();
    // The scrolling area never goes below its own minimum: a shorter body would leave that
    // difference to be taken from the action bar.
    height = std::max(height, m_scroll->minimumSizeHint().height());
    if (m_topBar)
        height += m_topBar->sizeHint().height();
    if (m_actionBar)
        height += m_actionBar->sizeHint().height();
    return height;
}
