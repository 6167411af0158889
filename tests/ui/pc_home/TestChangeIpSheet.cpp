/*
 * Works through one IP change from start to finish with real mouse clicks and typed keys, then
 * judges it by what the simulated miners received. Three parts meet here: the farm plays the
 * miners, a fixed PcNetworkInfo supplies the computer's mask, gateway and DNS servers, and the
 * launched window holds the sheet that joins them. Set-up has to run in its order, because the
 * window needs the network settings and the farm in place, and the records need the fleet page.
 * The sheet reacts through the event loop, so most results are polled for instead of being read
 * once.
 */
#include "ui/ShellFixture.h"
#include "ui/pc_home/FleetWindowFixture.h"

#include "core/model/MachineLogModel.h"
#include "core/network/PcNetworkInfo.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcHomeController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetSnackBar.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace {

// The old and the new addresses of this test both lie in the loopback range, so the change of
// address stays on the machine that runs it.
const QString kBase = QStringLiteral("127.142.0.1");

// The computer's settings as this test fixes them.
class FixedNetworkInfo : public PcNetworkInfo
{
public:
    // Answers within the call itself and ignores the context object. Mask and gateway differ from
    // the ones seeded in the records, so a filled-in field shows which of the two sources it came
    // from.
    void readInterface(QObject *, std::function<void(const Interface &)> done) override
    {
        done({QStringLiteral("255.255.0.0"), QStringLiteral("127.142.0.254")});
    }
    // Gives two servers, so that both DNS fields of the sheet and both places in the miners' dns
    // command have a value to be checked against.
    void readDnsServers(QObject *, std::function<void(const Dns &)> done) override
    {
        done({{QStringLiteral("127.142.0.53"), QStringLiteral("127.142.0.54")}, QString()});
    }
};

} // namespace

// The IP change on the real window, over simulated miners: the sheet opened from the
// selection bar with the computer's settings filled in, the range typed, Listen, the LEDs
// lit in an order of the operator's, Save with its confirmation and the result message; the
// miners then answer on their new addresses.
class TestChangeIpSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestChangeIpSheet");
        // Registered before the window is launched, so that the sheet finds these settings and not
        // those of the real computer.
        ServiceRegistry::instance().put<PcNetworkInfo>(std::make_unique<FixedNetworkInfo>());
        QVERIFY2(m_farm.start({.tarsio = 3, .base = kBase}), qPrintable(m_farm.error()));
        // The assignment sits inside the check because launch() returns null when the fleet page
        // never shows, and what follows would then dereference it.
        QVERIFY((m_window = FleetWindowFixture::launch()));
        QVERIFY(PlaceService::to()->changeThreadDelay(0.01));

        // The state is read, altered and written back, so only the cpu changes and the rest of
        // what the farm set up is kept. It matches the cpu of the records seeded below.
        for (int i = 0; i < m_farm.size(); ++i) {
            FakeMinerState state = m_farm.state(i);
            state.cpu = QStringLiteral("H6");
            m_farm.setState(i, state);
        }
        QVERIFY(FleetWindowFixture::seedRecords(m_farm, fleetPage(), [](int, MachineLogModel &record) {
            record.machineType = QStringLiteral("Tarsio");
            record.cpu = QStringLiteral("H6");
            record.mask = QStringLiteral("255.255.255.0");
            record.gateway = QStringLiteral("127.142.0.1");
        }));
    }

    // The order matters: the window goes first so that nothing starts new work, then the workers
    // are given up to ten seconds to end, and only then do the miners they talk to stop. The
    // network settings leave the registry last, when neither window nor workers can ask for them.
    void cleanupTestCase()
    {
        m_window.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        m_farm.stop();
        ServiceRegistry::instance().remove<PcNetworkInfo>();
    }

    // The grid's columns as read here are 0 the place in the order, 1 the present address, 2 the
    // LED and 3 the address to be given. The third new address thus goes to the miner lit third,
    // whatever its index in the farm.
    void listenThenSaveGivesTheMinersTheirAddresses()
    {
        selectAllMiners();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("action_4")), Qt::LeftButton);
        ModalSheet *sheet = ModalSheet::top(m_window.get());
        QVERIFY(sheet && sheet->page()->findChild<QWidget *>(QStringLiteral("change_ip_sheet_page")));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("changeIpDescription"))->text(),
                 QStringLiteral("Is monitoring LED status, please turn on LED in order"));
        // Only the mask is polled for. The fields after it are compared at once, which works
        // because the fixed settings are answered without delay.
        QTRY_COMPARE(input(sheet, QStringLiteral("mask"))->text(), QStringLiteral("255.255.0.0"));
        QCOMPARE(input(sheet, QStringLiteral("gateway"))->text(), QStringLiteral("127.142.0.254"));
        QCOMPARE(input(sheet, QStringLiteral("dns2"))->text(), QStringLiteral("127.142.0.54"));
        // Locked until the manual box is ticked further down.
        QVERIFY(!input(sheet, QStringLiteral("mask"))->isEnabled());
        auto *grid = sheet->findChild<QTableWidget *>(QStringLiteral("changeIpGrid"));
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(cell(grid, 0, 2), QStringLiteral("off"));
        auto *listen = sheet->findChild<QPushButton *>(QStringLiteral("changeIpListen"));
        auto *stop = sheet->findChild<QPushButton *>(QStringLiteral("changeIpStop"));
        // Which of the two buttons is visible is how this test tells whether the sheet is
        // listening: Listen when idle, Stop while it watches.
        QTRY_VERIFY(listen->isVisible());
        QVERIFY(!stop->isVisible());

        // Listen with no range: the field says what is missing, nothing is watched.
        QTest::mouseClick(listen, Qt::LeftButton);
        // The label is looked up inside the targetIp field, not in the whole sheet, so that the
        // message read is the one of this field.
        auto *message = sheet->findChild<SettingTextField *>(QStringLiteral("targetIp"))->findChild<QLabel *>(QStringLiteral("message"));
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("This field is required"));
        QVERIFY(listen->isVisible());

        // The range covers three final numbers, 1 to 3, one for each miner of the farm.
        type(sheet, QStringLiteral("targetIp"), QStringLiteral("127.142.1.1-3"));
        QTest::mouseClick(listen, Qt::LeftButton);
        QTRY_VERIFY(stop->isVisible());
        QVERIFY(!input(sheet, QStringLiteral("targetIp"))->isEnabled());
        // Differs from the farm's own order, so rows filled by index would fail. Miner 2 is lit
        // first and gets the address ending in 1.1, miner 0 the one ending in 1.2, miner 1 the one
        // ending in 1.3.
        const QList<int> lit{2, 0, 1};
        for (int n = 0; n < lit.size(); ++n) {
            // One LED at a time: the next is lit only after the row of this one has appeared. With
            // two new LEDs on at once, the order in which they are found would be open.
            m_farm.setLed(lit.at(n), true);
            QTRY_COMPARE_WITH_TIMEOUT(cell(grid, n, 0), QString::number(n + 1), 10000);
            QCOMPARE(cell(grid, n, 1), m_farm.address(lit.at(n)));
            QCOMPARE(cell(grid, n, 2), QStringLiteral("on"));
            QCOMPARE(cell(grid, n, 3), QStringLiteral("127.142.1.%1").arg(n + 1));
        }
        // All found: listening ends by itself.
        QTRY_VERIFY(listen->isVisible());
        QVERIFY(input(sheet, QStringLiteral("targetIp"))->isEnabled());

        auto *manual = sheet->findChild<QCheckBox *>(QStringLiteral("manualNetwork"));
        // Ticking the box unlocks the fields but leaves their values alone, which the mask and
        // gateway in the commands checked at the end confirm.
        manual->click();
        QTRY_VERIFY(input(sheet, QStringLiteral("mask"))->isEnabled());
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("changeIpSave")), Qt::LeftButton);
        QMessageBox *box = nullptr;
        // The dialog is looked up anew on each poll, so box is set once the dialog exists, and the
        // check passes only when it is also visible.
        QTRY_VERIFY((box = m_window->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());
        QCOMPARE(box->informativeText(), QStringLiteral("After modification, the machine will automatically restart (Except For V410)"));
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("confirmOk")), Qt::LeftButton);

        FleetSnackBar *snackBar = nullptr;
        // The message comes after the work on the three miners is over, hence a longer limit than
        // the default of the polling macros.
        QTRY_VERIFY_WITH_TIMEOUT((snackBar = m_window->findChild<FleetSnackBar *>(QStringLiteral("snackBar"))), 30000);
        QCOMPARE(snackBar->findChild<QLabel *>(QStringLiteral("snackBarText"))->text(), QStringLiteral("3 successful"));
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
        for (int n = 0; n < lit.size(); ++n) {
            const QString target = QStringLiteral("127.142.1.%1").arg(n + 1);
            // Only the last three entries count, so whatever a miner was asked while the sheet
            // listened does not matter. Their order is part of the check: DNS first, then the
            // static address with mask and gateway, and the restart last.
            QCOMPARE(m_farm.journal(lit.at(n)).mid(m_farm.journal(lit.at(n)).size() - 3),
                     (QStringList{QStringLiteral("ascset|0,dns,127.142.0.53,127.142.0.54"),
                                  QStringLiteral("ascset|0,ip,s,") + target + QStringLiteral(",255.255.0.0,127.142.0.254"),
                                  QStringLiteral("ascset|0,reboot,1")}));
            // Polled, since the miner moves to its new address some time after the restart command
            // has been noted.
            QTRY_COMPARE(m_farm.listeningAddress(lit.at(n)), target);
        }
    }

private:
    // Searches the window's whole object tree, so it also reaches dialogs and sheets parented
    // below it. Returns null when nothing has that name and type.
    template<typename T>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    PcHomePage *fleetPage() const { return m_window->findChild<PcHomePage *>(); }

    // Looks up in two steps, because the inner line edit is called "input" in field after field
    // and only the outer name tells them apart. The field must exist, as the first result is used
    // unchecked.
    static QLineEdit *input(ModalSheet *sheet, const QString &field)
    {
        return sheet->findChild<SettingTextField *>(field)->findChild<QLineEdit *>(QStringLiteral("input"));
    }

    // Gives an empty string for a cell with no widget or one that is no label, so a polling
    // comparison can run before the row is filled.
    static QString cell(QTableWidget *grid, int row, int column)
    {
        const auto *label = qobject_cast<QLabel *>(grid->cellWidget(row, column));
        return label ? label->text() : QString();
    }

    // Waits for the rows first, because the ticks are clicks at positions taken from the row
    // header. The selection must then hold the whole farm, and the button that opens the sheet
    // must have appeared before a caller clicks it.
    void selectAllMiners()
    {
        QTRY_COMPARE(fleetPage()->grid()->sortModel()->rowCount(), m_farm.size());
        FleetWindowFixture::tickRows(fleetPage(), m_farm.size());
        QCOMPARE(fleetPage()->controller()->multipleMap().size(), qsizetype(m_farm.size()));
        QTRY_VERIFY(find<QPushButton>(QStringLiteral("action_4")) && find<QPushButton>(QStringLiteral("action_4"))->isVisible());
    }

    // Adds to what the field already holds. The target range can be typed straight in because the
    // field is still empty at that point.
    void type(ModalSheet *sheet, const QString &field, const QString &text)
    {
        QLineEdit *line = input(sheet, field);
        line->setFocus();
        QTest::keyClicks(line, text);
    }

    // Declared before the window, so if both are left to the destructor the window still goes
    // first, as in cleanupTestCase().
    FakeFarm m_farm;
    std::unique_ptr<MainWindow> m_window;
};

QTEST_MAIN(TestChangeIpSheet)
#include "TestChangeIpSheet.moc"
