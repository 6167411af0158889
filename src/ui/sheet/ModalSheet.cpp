/*
 * Lays a page over a whole window, on a panel shaped as a dialog or a bottom sheet, and keeps
 * input from what lies beneath until the sheet closes. show() picks the host, builds the page,
 * creates the sheet as the host's child and starts the opening animation. Resizes, content
 * changes, animation steps and drags all end in relayout(), which alone sets the panel's geometry
 * from m_type, m_opening and m_dragOffset. One event filter serves the host, the content and the
 * panel. close() marks the sheet as closing before ModalLayers works out again what takes input.
 */
#include "ModalSheet.h"

#include "ui/app/AppRoot.h"
#include "ui/loading/LoadingOverlay.h"
#include "ui/sheet/ModalLayers.h"
#include "ui/sheet/SheetPage.h"
#include "ui/theme/AppTheme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int dialogRadius = 24;
constexpr int bottomSheetRadius = 28;
constexpr int handleWidth = 32;
constexpr int handleHeight = 4;
constexpr int handleTop = 12;
constexpr int handleSpace = 28; // above the page in bottom-sheet form
// A dialog opens by growing from 90 % of its size to full size.
constexpr double dialogStartScale = 0.9;

// Picks the widget a sheet is parented to and covers: the AppRoot when there is one, otherwise the
// window itself.
QWidget *hostFor(QWidget *context)
{
    if (AppRoot *root = AppRoot::of(context))
        return root;
    return context->window();
}

// Lists the sheets from bottom to top, since a widget's children are in stacking order. Sheets
// marked "closing" are skipped although they remain children until deleted.
QList<ModalSheet *> openSheets(const QWidget *host)
{
    QList<ModalSheet *> sheets;
    if (!host)
        return sheets;
    for (QObject *child : host->children()) {
        if (auto *sheet = qobject_cast<ModalSheet *>(child); sheet && !sheet->property("closing").toBool())
            sheets.append(sheet);
    }
    return sheets;
}

} // namespace

ModalSheet *ModalSheet::show(QWidget *context, const Builder &builder, Options options)
{
    QWidget *host = hostFor(context);
    // A missing builder or a null result becomes an empty page, because the constructor uses the
    // page without checking it.
    QWidget *page = builder ? builder() : nullptr;
    if (!page)
        page = new QWidget;
    // Read before the options are moved into the sheet.
    QObject *owner = options.owner;
    auto *sheet = new ModalSheet(host, page, std::move(options));
    if (owner)
        QObject::connect(owner, &QObject::destroyed, sheet, &ModalSheet::closeLater);
    sheet->startOpening();
    return sheet;
}

ModalSheet *ModalSheet::top(const QWidget *context)
{
    if (!context)
        return nullptr;
    const QWidget *host = AppRoot::of(context);
    if (!host)
        host = context->window();
    const QList<ModalSheet *> sheets = openSheets(host);
    return sheets.isEmpty() ? nullptr : sheets.last();
}

bool ModalSheet::closeTop(const QWidget *context)
{
    ModalSheet *sheet = top(context);
    if (!sheet)
        return false;
    sheet->close();
    return true;
}

ModalSheet *ModalSheet::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *sheet = qobject_cast<ModalSheet *>(const_cast<QWidget *>(w)))
            return sheet;
    }
    return nullptr;
}

ModalSheet::ModalSheet(QWidget *host, QWidget *page, Options options)
    : QWidget(host)
    , m_host(host)
    , m_panel(new QWidget(this))
    , m_page(page)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("modalSheet"));
    ModalLayers::mark(this);
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("sheetPanel"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    page->setParent(m_panel);
    layout->addWidget(page);
    // A message under a field or a reply that arrives changes the content's height: the
    // sheet follows it within its bounds.
    auto *sheetPage = qobject_cast<SheetPage *>(page);
    // The body of a SheetPage sits in a scrolling area, so it is the body that is watched for
    // layout requests, not the page around it.
    m_content = sheetPage ? sheetPage->body() : page;
    m_content->installEventFilter(this);
    m_panel->installEventFilter(this);
    host->installEventFilter(this);
    setGeometry(host->rect());
    // Qualified because the static show() of this class hides the inherited one.
    QWidget::show();
    raise();
    // The loading overlay stays above every sheet.
    if (auto *root = qobject_cast<AppRoot *>(host); root && root->loadingOverlay())
        root->loadingOverlay()->raise();
    // Runs after raise(), since the stacking order decides which layer is the top one.
    ModalLayers::coverBeneathTheTop(host);
    relayout();
}

// The panel's resting place, without the opening or drag offsets. With default bounds, a page 300
// high in a 600 x 800 window becomes a bottom sheet 328 high, handle space included, with its top
// at 472.
QRect ModalSheet::panelTargetGeometry() const
{
    // The width does not depend on the content: measure the page at the width it gets.
    const int width = m_options.bounds.place(size(), m_type, 0).width();
    int content = 0;
    // Style sheets change sizes (a chip's padding): measure the page as it will be drawn.
    if (m_page)
        m_page->ensurePolished();
    if (const auto *sheetPage = qobject_cast<const SheetPage *>(m_page.data()))
        content = sheetPage->contentHeight(width);
    else if (m_page)
        content = m_page->hasHeightForWidth() ? m_page->heightForWidth(width) : m_page->sizeHint().height();
    if (m_type == ModalType::bottomSheet)
        content += handleSpace;
    return m_options.bounds.place(size(), m_type, content);
}

void ModalSheet::relayout()
{
    if (m_host && geometry() != m_host->rect())
        setGeometry(m_host->rect());
    // Settled first: the margins below and panelTargetGeometry() both depend on the form.
    m_type = ResponsiveWidget::modalTypeBuilder(this);
    if (auto *layout = qobject_cast<QVBoxLayout *>(m_panel->layout()))
        layout->setContentsMargins(0, m_type == ModalType::bottomSheet ? handleSpace : 0, 0, 0);

    QRect target = panelTargetGeometry();
    if (m_type == ModalType::bottomSheet) {
        // Slides up from below while opening, follows the finger while dragged.
        const double hidden = (1.0 - m_opening) * target.height();
        // For a panel 400 high at m_opening 0.25, 300 pixels are still hidden below its resting
        // place.
        target.translate(0, static_cast<int>(hidden + m_dragOffset));
    } else if (m_opening < 1.0) {
        // At m_opening 0.5 the scale is 0.95; the smaller rectangle keeps the target's centre, so
        // the dialog grows evenly on all sides.
        const double scale = dialogStartScale + (1.0 - dialogStartScale) * m_opening;
        const QSize grown(static_cast<int>(target.width() * scale), static_cast<int>(target.height() * scale));
        target = QRect(QPoint(target.center().x() - grown.width() / 2, target.center().y() - grown.height() / 2), grown);
    }
    m_panel->setGeometry(target);
    update();
}

void ModalSheet::startOpening()
{
    m_opening = 0.0;
    m_openAnimation = new QVariantAnimation(this);
    m_openAnimation->setDuration(transitionMs);
    m_openAnimation->setStartValue(0.0);
    m_openAnimation->setEndValue(1.0);
    m_openAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_openAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opening = value.toDouble();
        relayout();
    });
    m_openAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    relayout();
    // Keys go to the sheet, never to the page beneath.
    if (QWidget *first = m_panel->nextInFocusChain(); first && m_panel->isAncestorOf(first)
        && (first->focusPolicy() & Qt::TabFocus)) {
        first->setFocus(Qt::PopupFocusReason);
    } else {
        // The sheet accepts focus itself, so with no control to take the keys they still end in
        // its keyPressEvent().
        setFocus(Qt::PopupFocusReason);
    }
}

// Sets only the "closing" property, which already hides the sheet from openSheets() and
// ModalLayers. m_closing stays false, otherwise the queued close() would return at once and the
// sheet would never go.
void ModalSheet::closeLater()
{
    if (m_closing)
        return;
    setProperty("closing", true);
    QMetaObject::invokeMethod(this, &ModalSheet::close, Qt::QueuedConnection);
}

// Works once: m_closing is set first, so a second call, even from a slot on closed(), does
// nothing. The property must be set before coverBeneathTheTop(), or this sheet would still count
// as a layer and the page would stay disabled.
void ModalSheet::close()
{
    if (m_closing)
        return;
    m_closing = true;
    setProperty("closing", true);
    hide();
    if (m_host)
        ModalLayers::coverBeneathTheTop(m_host);
    emit closed();
    deleteLater();
}

// Host and content events are only observed and go on to their receivers; the panel's paint and
// mouse events are handled here and stopped.
bool ModalSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::Resize)
            relayout();
        // A page built while the sheet is open (the layout rebuilt for a new width) lies beneath
        // it too; once it is whole.
        if (event->type() == QEvent::ChildAdded && !m_closing) {
            // ChildAdded can arrive while the child is still being constructed, so the work waits
            // for the event loop. The sheet may begin closing meanwhile, hence the second check;
            // as the timer's context, it cancels the call if it is deleted.
            QTimer::singleShot(0, this, [this] {
                if (!m_closing)
                    ModalLayers::coverBeneathTheTop(m_host);
            });
        }
        return false;
    }
    if (watched == m_content) {
        // Several requests in a row lead to one relayout. The flag is cleared before relayout()
        // runs, so a later request can queue another.
        if (event->type() == QEvent::LayoutRequest && !m_relayoutQueued) {
            m_relayoutQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_relayoutQueued = false;
                relayout();
            });
        }
        return false;
    }
    if (watched != m_panel)
        return false;

    switch (event->type()) {
    // The panel is a plain QWidget without a paintEvent of its own, so its background and handle
    // are drawn from the filter.
    case QEvent::Paint: {
        QPainter p(m_panel);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = AppTheme::currentScheme();
        const QRectF r = m_panel->rect();
        QPainterPath shape;
        if (m_type == ModalType::dialog) {
            shape.addRoundedRect(r, dialogRadius, dialogRadius);
        } else {
            // Rounded top corners only: the square bottom runs past the window edge.
            shape.addRoundedRect(r.adjusted(0, 0, 0, bottomSheetRadius), bottomSheetRadius, bottomSheetRadius);
        }
        p.fillPath(shape, scheme.dialog);
        if (m_type == ModalType::bottomSheet) {
            QColor handle = scheme.onSurfaceVariant;
            handle.setAlphaF(0.4);
            p.setPen(Qt::NoPen);
            p.setBrush(handle);
            p.drawRoundedRect(QRectF((r.width() - handleWidth) / 2, handleTop, handleWidth, handleHeight), 2, 2);
        }
        return true;
    }
    // A press that the page's widgets ignore travels up to the panel, so a bottom sheet can be
    // dragged by more than its handle.
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_type == ModalType::bottomSheet && mouse->button() == Qt::LeftButton)
            panelDragStart(mouse->globalPosition());
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging)
            panelDragMove(static_cast<QMouseEvent *>(event)->globalPosition());
        return true;
    case QEvent::MouseButtonRelease:
        if (m_dragging)
            panelDragEnd(static_cast<QMouseEvent *>(event)->globalPosition());
        return true;
    default:
        return false;
    }
}

// Drags use global positions because the panel moves with the pointer, which would shift positions
// local to it.
void ModalSheet::panelDragStart(const QPointF &globalPos)
{
    m_dragging = true;
    m_dragOffset = 0;
    m_dragVelocity = 0;
    m_dragLast = globalPos;
    m_dragClock.start();
}

void ModalSheet::panelDragMove(const QPointF &globalPos)
{
    const double dy = globalPos.y() - m_dragLast.y();
    // At least 1 ms, so two moves within the same millisecond do not divide by zero. A step of 14
    // pixels in 16 ms gives 875 pixels per second.
    const qint64 ms = std::max<qint64>(1, m_dragClock.restart());
    m_dragVelocity = dy * 1000.0 / static_cast<double>(ms);
    m_dragLast = globalPos;
    // Stops at 0: the panel cannot be pulled above its resting place.
    m_dragOffset = std::max(0.0, m_dragOffset + dy);
    relayout();
}

void ModalSheet::panelDragEnd(const QPointF &globalPos)
{
    panelDragMove(globalPos);
    m_dragging = false;
    // The resting height, which the drag does not alter: a panel 400 high is dismissed by distance
    // once it is more than 200 down.
    const int height = panelTargetGeometry().height();
    const bool dismisses = m_dragVelocity > flingVelocity || m_dragOffset > height / 2.0;
    // The callback may delete the sheet, so the guard is checked before any member is touched
    // again.
    QPointer<ModalSheet> self(this);
    if (dismisses && m_options.onDismissDrag)
        m_options.onDismissDrag();
    if (!self || m_closing)
        return;
    // Not closed by the opener's action: settle back open.
    m_dragOffset = 0;
    relayout();
}

void ModalSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, barrierAlpha));
}

// Notes whether the press began outside the panel; a barrier tap needs both press and release
// there, so sliding on or off the panel does not count.
void ModalSheet::mousePressEvent(QMouseEvent *event)
{
    m_barrierPressed = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void ModalSheet::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool tap = m_barrierPressed && !m_panel->geometry().contains(event->position().toPoint());
    // Reset before the callback, which may close the sheet; no member is used after it.
    m_barrierPressed = false;
    if (tap && m_options.onBarrierTap)
        m_options.onBarrierTap();
}

void ModalSheet::keyPressEvent(QKeyEvent *event)
{
    // Escape and every other key stop here: nothing reaches the page beneath.
    event->accept();
}

// Walks the window's focus chain, which also holds widgets outside the sheet, and passes over
// those. Returns true even when no stop is found, so focus is not handed on to the page.
bool ModalSheet::focusNextPrevChild(bool next)
{
    // Tab cycles inside the sheet.
    QWidget *current = focusWidget();
    QWidget *w = current ? current : this;
    // The bound ends the walk when current is null, since w == current can then never stop it.
    for (int guard = 0; guard < 1000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == current)
            break;
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}
