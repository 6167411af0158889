#pragma once

#include <QWidget>

// The fleet page: page 0 of the desktop shell. Its table, pager and operations come with
// the fleet page itself; until then it is an empty page.
class PcHomePage : public QWidget
{
    Q_OBJECT

public:
    explicit PcHomePage(QWidget *parent = nullptr);
};
