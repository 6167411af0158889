#pragma once

#include "ui/compact/CompactDialogs.h"

#include <QWidget>

class QLabel;
class TestPageController;

// The developer test page: one row of buttons per facility to try. Its only entry is the
// compact home's debug button, which is never shown.
class TestPage : public QWidget
{
    Q_OBJECT

public:
    explicit TestPage(QWidget *parent = nullptr);
    ~TestPage() override;

    TestPageController *controller() const { return m_controller; }

private:
    void refreshTitle();

    CompactDialogs m_dialogs;
    TestPageController *m_controller;
    QLabel *m_title;
};
