#pragma once

class QFrame;
class QWidget;

// The divider of the compact settings pages: a line 90 % of the page's width, centred. The
// holder it sits in spans the page's full width, so the line follows the window.
class CompactDivider
{
public:
    CompactDivider() = delete;

    // The holder to add to a page's outermost layout; `line`, when given, receives the line.
    static QWidget *make(QWidget *parent, QFrame **line = nullptr);
};
