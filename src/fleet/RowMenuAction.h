#pragma once

#include "fleet/FleetView.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class PcHomeController;

// The fleet grid's row menu: the detail sheet of the record, the export of a fresh status
// text of the machine into a folder the operator picks, and the miner's web page. A log
// export shows the loading overlay while it waits for the miner, which may take the whole
// reply time-out of a silent one.
//
// Owned by its fleet controller.
class RowMenuAction : public QObject
{
    Q_OBJECT

public:
    // Opens the miner's web page: the bare address and the CPU text.
    using OpenInBrowser = std::function<void(const QString &ip, const std::optional<QString> &cpu)>;

    RowMenuAction(PcHomeController &controller, OpenInBrowser openInBrowser);

    // A page that goes while a log export waits takes its loading overlay with it.
    void setView(FleetView *view);

    // The grid's right click on a row: its record id, its address cell (an alarm suffix
    // such as "-temp" is dropped) and its CPU text.
    void showContextMenu(const QPointF &position, qint64 id, const QString &ip, const std::optional<QString> &cpu);
    static QList<FleetView::MenuItem> _buildMenuItem();
    void _buildMachineDetailDialog(qint64 id);
    void _exportLog(qint64 id);

    // "TarsioMinerLog_<ip>_<dna>_<ms>.txt" with the translated prefix, reduced to safe
    // characters so that it names a file inside the folder.
    static QString logFileName(const QString &ip, const QString &dna, qint64 nowMs);

private:
    void _writeLog(const QString &folder, const QString &ip, const QString &dna, const QString &statistics);
    void alert(const QString &title, const QString &message);
    // The overlay of the exports that wait for their miner: shown by the first, hidden
    // after the last.
    void exportStarted();
    void exportEnded();

    PcHomeController &m_controller;
    OpenInBrowser m_openInBrowser;
    FleetView *m_view = nullptr;
    int m_waitingExports = 0;
};
