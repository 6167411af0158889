#pragma once

#include <QWidget>

class LoadingOverlay;
class Navigator;

// The window's content: the page navigator, the open sheets above it and the loading
// overlay above everything. Every layer covers the whole area.
class AppRoot : public QWidget
{
    Q_OBJECT

public:
    explicit AppRoot(QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }
    LoadingOverlay *loadingOverlay() const { return m_loading; }

    // The AppRoot of the window that holds `widget`, or nullptr.
    static AppRoot *of(const QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    Navigator *m_navigator;
    LoadingOverlay *m_loading;
};
