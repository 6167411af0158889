#pragma once

#include <QMainWindow>

class AppRoot;

// The program's one window: a normal title bar and taskbar entry, 1400 × 900 when shown.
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
    AppRoot *m_root;
};
