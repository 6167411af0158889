/*
 * Builds a message bar as a direct child of the window and keeps it centred near the bottom edge
 * by filtering the window's resize events. The action button, the close icon, the timer and a
 * newer message all end in dismiss(), which a flag lets take effect once. That call removes the
 * filter, closes the widget, which deletes itself on close, and then runs the caller's callback.
 */
#include "FleetSnackBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "ui/i18n/TranslationBinding.h"
#include "ui/sheet/ModalLayers.h"
#include "ui/theme/AppIcons.h"

FleetSnackBar *FleetSnackBar::show(QWidget *context, const FleetView::SnackBar &snackBar)
{
    QWidget *host = context ? context->window() : nullptr;
    if (!host)
        return nullptr;
    // An earlier bar's `closed` callback runs here, before the new bar is built.
    for (FleetSnackBar *open : host->findChildren<FleetSnackBar *>(Qt::FindDirectChildrenOnly))
        open->dismiss();
    auto *bar = new FleetSnackBar(host, snackBar);
    // The qualified name is needed because the static show() hides QWidget's own show().
    bar->QWidget::show();
    bar->raise();
    return bar;
}

FleetSnackBar::FleetSnackBar(QWidget *host, const FleetView::SnackBar &snackBar)
    : QFrame(host)
    , m_host(host)
    , m_snackBar(snackBar)
{
    setObjectName(QStringLiteral("snackBar"));
    ModalLayers::markFloating(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("#snackBar { background: #323232; border-radius: 4px; }"
                                 "#snackBar QLabel { color: white; }"
                                 "#snackBar QPushButton { color: #FFB74D; border: none; background: transparent; font-weight: bold; }"
                                 "#snackBar QToolButton { color: white; border: none; background: transparent; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    auto *text = new QLabel(snackBar.text, this);
    text->setObjectName(QStringLiteral("snackBarText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (!snackBar.actionLabel.isEmpty()) {
        auto *action = new QPushButton(snackBar.actionLabel, this);
        action->setObjectName(QStringLiteral("snackBarAction"));
        connect(action, &QPushButton::clicked, this, [this] {
            // The action is copied out and the bar dismissed first, so `closed` runs before the
            // action does.
            const auto run = m_snackBar.action;
            dismiss();
            if (run)
                run();
        });
        row->addWidget(action);
    }
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("snackBarClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
    TranslationBinding::bind(close, [close] { close->setAccessibleName(TranslationBinding::tr(QStringLiteral(u"关闭"))); });
    connect(close, &QToolButton::clicked, this, &FleetSnackBar::dismiss);
    row->addWidget(close);

    host->installEventFilter(this);
    place();
    QTimer::singleShot(visibleMs, this, &FleetSnackBar::dismiss);
}

void FleetSnackBar::place()
{
    // A requested width of 400 in a window 800 wide gives a bar at x = 200; a window 300 wide
    // shrinks it to 280 at x = 10.
    const int width = std::min(static_cast<int>(m_snackBar.width), m_host->width() - 20);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((m_host->width() - width) / 2, m_host->height() - height - 16, width, height);
}

bool FleetSnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void FleetSnackBar::dismiss()
{
    if (m_closed)
        return;
    // Set before the close and the callback, so a second call, from the timer or from a new bar
    // opened in `closed`, returns at once.
    m_closed = true;
    m_host->removeEventFilter(this);
    const auto closed = m_snackBar.closed;
    QWidget::close();
    if (closed)
        closed();
}
