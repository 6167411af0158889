#pragma once

#include <QAbstractButton>

// One destination of the desktop navigation rail: its symbol in a selection pill, the
// translated label below.
class RailDestinationButton : public QAbstractButton
{
    Q_OBJECT

public:
    RailDestinationButton(QString icon, QString selectedIcon, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click leaves the checked state to the rail, which checks the current page only.
    void nextCheckState() override {}

private:
    QString m_icon;
    QString m_selectedIcon;
};
