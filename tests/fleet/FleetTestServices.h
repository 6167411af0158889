#pragma once

#include "fleet/FleetView.h"

#include <QSqlDatabase>
#include <QStringList>

class DbService;
class PcHomeController;
class PlaceService;
class MachineLogModel;

// The services a fleet controller finds by type, over a database of the test's own, and a
// fake page that records what the controller asked of it.
class FleetTestServices
{
public:
    // The process's organisation and application names, which place its preferences and
    // key file; setUp() gives them too.
    static void nameProcess();
    // Opens the preferences and a fresh database and registers DbService and PlaceService.
    static bool setUp();
    static void tearDown();
    // The test's database file, in a temporary folder of its own.
    static QString databasePath();

    static DbService &db();
    // The test's connection to its database.
    static QSqlDatabase database();
    static PlaceService &places();
    static QString currentPlaceId();
    // Empties the machine and address tables.
    static void clearTables();
    // Stores these addresses under one enabled segment of the current farm.
    static void storeAddresses(const QString &segment, const QStringList &addresses);
    static MachineLogModel machine(const QString &placeId, const QString &ip, const QString &dna);
    // Stores the records, opens the controller on the view and selects the rows of the
    // `selected` addresses; false when a step failed. In FleetTestSelection.cpp.
    static bool openWithSelection(PcHomeController &controller, FleetView &view, const QList<MachineLogModel> &records,
                                  const QStringList &selected);
};

class FakeFleetView : public FleetView
{
public:
    QStringList alerts; // "title|message"

    void alert(const QString &title, const QString &message) override { alerts.append(title + u'|' + message); }
    void confirm(const QString &, const QString &, const QString &, const QString &,
                 std::function<void(bool)> answer) override
    {
        answer(false);
    }
    void showSnackBar(const SnackBar &) override {}
    void openSheet(const SheetRequest &) override {}
    void closeTopSheet() override {}
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)>) override {}
    void pickFolder(const QString &, std::function<void(const QString &)>) override {}
    void showContextMenu(const QPointF &, const QList<MenuItem> &, std::function<void(const QString &)>) override {}
};
