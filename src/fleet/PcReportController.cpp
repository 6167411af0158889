/*
 * Does nothing but emit `updated` with its own id from onReady.
 */
#include "PcReportController.h"

const QString PcReportController::updateId = QStringLiteral("pc_report");

PcReportController::PcReportController(QObject *parent)
    : QObject(parent)
{
}

void PcReportController::onReady()
{
    emit updated(updateId);
}
