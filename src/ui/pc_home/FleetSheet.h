#pragma once

#include <QString>

class PcHomeController;
class QWidget;

// The page of a fleet sheet: its close button ends the controller's open dialog.
class FleetSheet
{
public:
    FleetSheet() = delete;

    static QWidget *page(PcHomeController *controller, const QString &titleKey, QWidget *body,
                         QWidget *actionBar = nullptr);
};
