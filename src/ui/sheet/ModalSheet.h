#pragma once

#include "ui/sheet/ResponsiveWidget.h"
#include "ui/sheet/SheetBounds.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// A modal sheet over the window: a dark barrier that takes no input for the page beneath
// and, on it, one sheet page, as a centred dialog in a large window or as a bottom sheet
// in a small one. The form follows the window when it is resized.
//
// A tap on the barrier, a dismissing drag and Escape run the opener's actions, which
// default to nothing, so the sheet closes only through its close button or the operation
// that ends it (close() / closeTop()).
class ModalSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int transitionMs = 300;
    static constexpr int barrierAlpha = 138; // black at 54 %
    static constexpr double flingVelocity = 700; // logical pixels per second, downwards

    struct Options
    {
        SheetBounds bounds;
        std::function<void()> onBarrierTap;  // default: nothing
        std::function<void()> onDismissDrag; // default: nothing
        // The object whose state the sheet shows (its controller or page): the sheet
        // closes when it goes (closeLater), so no callback reaches a destroyed owner.
        QObject *owner = nullptr;
    };

    using Builder = std::function<QWidget *()>;

    // Opens the page that `builder` makes (it runs once, now) over the window that holds
    // `context`. The sheet belongs to the window and deletes itself when closed.
    static ModalSheet *show(QWidget *context, const Builder &builder, Options options);

    // The sheet on top in the window that holds `context`; nullptr when none is open.
    static ModalSheet *top(const QWidget *context);
    // Closes the sheet on top (the route back); false when none was open.
    static bool closeTop(const QWidget *context);
    // The sheet that holds `widget`, or nullptr.
    static ModalSheet *of(const QWidget *widget);

    ModalType modalType() const { return m_type; }
    QWidget *page() const { return m_page; }
    QWidget *panel() const { return m_panel; }
    QRect panelTargetGeometry() const;

    // Closes the sheet now; `closed` is emitted and the sheet is deleted later.
    void close();
    // At once no longer open, closed once the event loop is back: for a sheet whose owner goes
    // in the middle of a destruction (its page's), since closing walks the window's tree.
    void closeLater();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    ModalSheet(QWidget *host, QWidget *page, Options options);

    void relayout();
    void startOpening();
    void panelDragStart(const QPointF &globalPos);
    void panelDragMove(const QPointF &globalPos);
    void panelDragEnd(const QPointF &globalPos);

    QWidget *m_host;
    QWidget *m_panel;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_content; // watched for changes of its height
    bool m_relayoutQueued = false;
    Options m_options;
    ModalType m_type = ModalType::dialog;
    double m_opening = 1.0; // 0 closed .. 1 open
    QVariantAnimation *m_openAnimation = nullptr;
    bool m_barrierPressed = false;
    bool m_closing = false;

    bool m_dragging = false;
    double m_dragOffset = 0;
    QPointF m_dragLast;
    double m_dragVelocity = 0;
    QElapsedTimer m_dragClock;
};
