#pragma once

#include <QObject>

class QWidget;

// Close interception for the main window: a close while the window is shown minimises
// it, a close while it is minimised ends the program. Installing the listener switches
// the interception on.
//
// Some window managers (every Wayland compositor, the offscreen platform) never report a
// window as minimised, and some report a spurious "normal" state right after our own
// request. So a minimise we ask for counts at once, and only the window's activation after
// it lost focus (the operator bringing it back) counts as a restore.
class MyWindowListener : public QObject
{
    Q_OBJECT

public:
    explicit MyWindowListener(QWidget *window);

    bool isMinimized() const { return m_isMinimized; }

    void onWindowMinimize();
    void onWindowRestore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Returns whether the close goes ahead.
    bool onWindowClose();

    QWidget *m_window;
    bool m_isMinimized = false;
    bool m_lostFocusSinceMinimize = false;
};
