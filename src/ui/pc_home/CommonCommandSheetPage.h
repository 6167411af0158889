#pragma once

class QWidget;

// The busy sheet shown while a batch of commands runs: no title, no close button, only a
// moving picture and the text "指令正在执行中". The operation's result message closes it.
class CommonCommandSheetPage
{
public:
    CommonCommandSheetPage() = delete;

    static QWidget *build();
};
