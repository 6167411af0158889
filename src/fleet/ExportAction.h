#pragma once

#include "fleet/GridRow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class FleetView;
class PcHomeController;

// The Excel export of the fleet page's selected rows: every column of the column order,
// hidden ones included, one row per selected machine in the order of selection, into a
// workbook in a folder the operator picks.
//
// Owned by its fleet controller.
class ExportAction : public QObject
{
    Q_OBJECT

public:
    explicit ExportAction(PcHomeController &controller);

    void setView(FleetView *view) { m_view = view; }

    // The toolbar's Export button.
    void _export();

    // The workbook's file name, "MachineData_<farm>_<ms>.xlsx" with the translated prefix,
    // reduced to letters, digits and " -_." so that it names a file inside the folder.
    static QString fileName(const QString &placeName, qint64 nowMs);
    // The cells of one selected row, one per header: texts ("null" for a missing value),
    // and the scan time as a local date-time in the column headed by the translated "扫描时间".
    static QVariantList rowValues(const GridRow &row, const QStringList &keys, const QStringList &headers);

private:
    void _exportExcel(const QList<GridRow> &selection, const QStringList &keys, const QStringList &headers,
                      const QString &folder);
    void alert(const QString &title, const QString &message);

    PcHomeController &m_controller;
    FleetView *m_view = nullptr;
};
