#pragma once

#include "core/model/MachineLogModel.h"

#include <QWidget>

class GridView;
class MachineDetailController;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;

// One stored machine record field by field, pushed over the compact shell. The refresh
// button asks the miner for fresh statistics and shows them with the raw reply.
class MachineDetailPage : public QWidget
{
    Q_OBJECT

public:
    explicit MachineDetailPage(MachineLogModel machineLog, QWidget *parent = nullptr);
    ~MachineDetailPage() override;

    MachineDetailController *controller() const { return m_controller; }
    GridView *fieldList() const { return m_fields; }

private:
    void showState();
    void showContent(int row);

    MachineDetailController *m_controller;
    GridView *m_fields;
    QStandardItemModel *m_fieldModel;
    QPushButton *m_refresh;
    QPlainTextEdit *m_originLog;
};
