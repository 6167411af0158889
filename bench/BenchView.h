#pragma once

#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"

#include <functional>

// A fleet page for benchmarks: every confirmation is answered OK, the result message is
// handed on, and nothing else is shown.
class BenchView : public FleetView
{
public:
    std::function<void(const QString &)> onSnackBar;

    void alert(const QString &, const QString &) override {}
    void confirm(const QString &, const QString &, const QString &, const QString &, std::function<void(bool)> answer) override
    {
        answer(true);
    }
    void showSnackBar(const SnackBar &snackBar) override
    {
        if (onSnackBar)
            onSnackBar(snackBar.text);
    }
    void openSheet(const SheetRequest &) override {}
    void closeTopSheet() override {}
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)>) override {}
    void pickFolder(const QString &, std::function<void(const QString &)>) override {}
    void showContextMenu(const QPointF &, const QList<MenuItem> &, std::function<void(const QString &)>) override {}
};

// Starts the controller on that page with every one of the `count` stored machines on one
// page and selected.
inline void selectAllMachines(PcHomeController &controller, FleetView &view, int count)
{
    controller.setView(&view);
    controller.onInit();
    controller.onReady();
    controller.changeRowsPerPage(count);
    controller.handleTableListCheckBox(controller.dataSource()->rows(), {});
}
