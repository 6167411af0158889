#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class MainViewModel;
class QStackedWidget;
class QToolButton;

// The compact shell shown in a narrow window: the home, report and settings pages, one at
// a time, each built when first shown and kept from then on, and a bottom bar to switch
// them, present only while the window is at least as tall as wide. Its state lives in
// MainViewModel, so a new shell shows the page the last one showed.
class BottomNavigator : public QWidget
{
    Q_OBJECT

public:
    explicit BottomNavigator(QWidget *parent = nullptr);

    QWidget *currentPage() const;
    QWidget *bottomBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int index);
    QWidget *makePage(int index);
    void showBar();

    QPointer<MainViewModel> m_model;
    QStackedWidget *m_pages;
    QList<QWidget *> m_slots;
    QWidget *m_bar;
    QList<QToolButton *> m_destinations;
};
