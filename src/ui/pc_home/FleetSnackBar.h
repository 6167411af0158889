#pragma once

#include "fleet/FleetView.h"

#include <QFrame>

// A floating message at the bottom of the window: the text, an optional action button
// and a close icon. It goes by itself after a few seconds; `closed` runs once either way.
class FleetSnackBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int visibleMs = 4000;

    // Shows the message over the window that holds `context`; one at a time.
    static FleetSnackBar *show(QWidget *context, const FleetView::SnackBar &snackBar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FleetSnackBar(QWidget *host, const FleetView::SnackBar &snackBar);
    void place();
    void dismiss();

    QWidget *m_host;
    FleetView::SnackBar m_snackBar;
    bool m_closed = false;
};
