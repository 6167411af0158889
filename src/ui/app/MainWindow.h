#pragma once

#include <QMainWindow>

class AppRoot;

// The program's one window: a normal title bar and taskbar entry, 1400 × 900 when shown, or
// the screen's available area where that is smaller.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int initialWidth = 1400;
    static constexpr int initialHeight = 900;

    explicit MainWindow(QWidget *parent = nullptr);

    AppRoot *root() const { return m_root; }

    // Applies the window options once the event loop runs, then shows and focuses the
    // window. Start-up does not wait for it.
    void prepareAndShow();

private:
    // 1400 × 900, bounded by the available area of the screen the window opens on, less the
    // frame the window manager draws around it.
    QSize openingSize() const;
    // Moves the window, frame included, inside the available area where it reaches past it.
    void keepOnScreen();

    AppRoot *m_root;
};
