#pragma once

#include <QList>
#include <QWidget>

struct PcDestination;
class QToolButton;
class RailDestinationButton;

// The desktop navigation rail: one button per destination, then the Shop and Help buttons.
// While the fleet page is selected it lies on a rounded panel; while the settings page is
// selected it stands on the plain background with a divider after it.
class PcNavigationRail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumRailWidth = 90;

    explicit PcNavigationRail(const QList<PcDestination> &destinations, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selectedIndex; }

signals:
    void destinationTapped(int index);
    void shopClicked();
    void helpClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshIcons();

    QList<RailDestinationButton *> m_buttons;
    QToolButton *m_shop;
    QToolButton *m_help;
    int m_selectedIndex = 0;
};
