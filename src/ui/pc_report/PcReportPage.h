#pragma once

#include "fleet/PcReportController.h"

#include <QPointer>
#include <QWidget>

// The desktop report placeholder of route "/pc_report": an app bar titled "pc_report" and a
// moving picture in the middle. Registers a PcReportController by type when none is
// registered (else uses the registered one) and removes the registration it made when it goes.
class PcReportPage : public QWidget
{
    Q_OBJECT

public:
    explicit PcReportPage(QWidget *parent = nullptr);
    ~PcReportPage() override;

    PcReportController *controller() const { return m_controller; }

private:
    QPointer<PcReportController> m_controller;
    bool m_registeredHere = false;
};
