/*
 * Walks through the application from first start to a filled fleet table, then changes language
 * and temperature unit on the result. Each case begins where the previous one ended: the first
 * creates the farm and scans it, the second switches to Chinese and back to English, and the third
 * converts the temperatures that the scan brought in. The helpers click through the navigation
 * rail, settings categories and sheets and then read the grid's model. They look widgets up
 * afresh, because panels can be rebuilt while the test runs.
 */
#include "ui/ShellFixture.h"

#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "support/FakeFarm.h"
#include "ui/app/AppRoot.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <cmath>
#include <memory>

// The program as a new user meets it: the real start-up with its own database, the test
// miner farm on loopback, a farm and its range defined in the settings, a Rescan on the
// fleet page. The cases run in order on one running program.
class TestMainRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs the slots in the order of declaration, and that order is needed: the later
    // cases have no rows of their own and read those found by this one.
    void definedFarmIsScannedIntoTheFleetTable();
    void languageSwitchReachesRailSettingsAndFleetHeaders();
    void temperatureUnitReloadsTheTableConverted();

private:
    template<typename T>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    void showRailPage(int index);
    void openCategory(int index);
    QWidget *settingsPanel() const;
    void typeInSheet(const QString &field, const QString &text);
    void pressSheetSave();
    // Moves the dropdown one entry with the keyboard, as an operator would.
    void chooseWithKeyboard(const QString &dropdown, Qt::Key key, const QVariant &expected);
    PcHomePage *fleetPage() const { return m_window->findChild<PcHomePage *>(); }
    int column(const QString &key) const;
    QString headerOf(const QString &key) const;
    // Shown text of the column per address (the address without its alarm suffix).
    QHash<QString, QString> columnByAddress(const QString &key) const;

    FakeFarm m_farm;
    std::unique_ptr<MainWindow> m_window;
};

void TestMainRoad::initTestCase()
{
    ShellFixture::prepareProcess("TestMainRoad");
    QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 2, .base = "127.61.0.1"}), qPrintable(m_farm.error()));
    // Three and two miners take five consecutive addresses. This is checked here because the range
    // typed into the settings later has to cover exactly these.
    QCOMPARE(m_farm.addresses(),
             (QStringList{"127.61.0.1", "127.61.0.2", "127.61.0.3", "127.61.0.4", "127.61.0.5"}));

    m_window = std::make_unique<MainWindow>();
    MyApp::launch(*m_window);
    // Start-up continues after launch() returns, so the navigator is awaited before its pages are
    // used.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<PcNavigatorPage *>(), 10000);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(fleetPage());
}

void TestMainRoad::cleanupTestCase()
{
    // The window closes before its miners stop, so that nothing on it loses its counterpart while
    // running.
    m_window.reset();
    m_farm.stop();
}

// Clicks a rail entry and waits until the matching page is current. Index 1 stands for the
// settings; other values are expected to lead to the fleet page.
void TestMainRoad::showRailPage(int index)
{
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("railDestination%1").arg(index)), Qt::LeftButton);
    auto *shell = m_window->findChild<PcNavigatorPage *>();
    if (index == 1)
        QTRY_VERIFY(qobject_cast<PcSettingPage *>(shell->currentPage()));
    else
        QTRY_VERIFY(qobject_cast<PcHomePage *>(shell->currentPage()));
}

// Waiting for the index makes settingsPanel() return the new category's panel to the lines that
// follow.
void TestMainRoad::openCategory(int index)
{
    QTest::mouseClick(find<QPushButton>(QStringLiteral("category%1").arg(index)), Qt::LeftButton);
    QTRY_COMPARE(find<QStackedWidget>(QStringLiteral("panels"))->currentIndex(), index);
}

// Looks the panel up at the moment of the call. Keep the result no longer than one step, since a
// changed setting can replace the panel.
QWidget *TestMainRoad::settingsPanel() const
{
    return find<QStackedWidget>(QStringLiteral("panels"))->currentWidget();
}

// Types into the named field of the topmost sheet. The keys are added to what the field already
// holds; nothing is cleared first.
void TestMainRoad::typeInSheet(const QString &field, const QString &text)
{
    ModalSheet *sheet = ModalSheet::top(m_window.get());
    QVERIFY(sheet);
    auto *input = sheet->findChild<SettingTextField *>(field)->findChild<QWidget *>(QStringLiteral("input"));
    QVERIFY(input);
    input->setFocus();
    QTest::keyClicks(input, text);
}

// Presses Save without waiting for the outcome. The callers wait for the sheet to disappear before
// they go on.
void TestMainRoad::pressSheetSave()
{
    ModalSheet *sheet = ModalSheet::top(m_window.get());
    QVERIFY(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
}

// One key press moves one entry, so the wanted value must be a neighbour of the current one. The
// result is compared by the entry's data, not by its text, which may change with the language.
void TestMainRoad::chooseWithKeyboard(const QString &dropdown, Qt::Key key, const QVariant &expected)
{
    auto *box = settingsPanel()->findChild<QComboBox *>(dropdown);
    QVERIFY(box);
    QTest::keyClick(box, key);
    // The panel is rebuilt with the chosen value.
    QTRY_COMPARE(settingsPanel()->findChild<QComboBox *>(dropdown)->currentData(), expected);
}

// The column's position in the current order, or -1 for an unknown key. Asked anew on each call,
// so no fixed positions are built into the test.
int TestMainRoad::column(const QString &key) const
{
    return int(fleetPage()->controller()->columnOrder().indexOf(key));
}

QString TestMainRoad::headerOf(const QString &key) const
{
    return fleetPage()->grid()->sortModel()->headerData(column(key), Qt::Horizontal).toString();
}

QHash<QString, QString> TestMainRoad::columnByAddress(const QString &key) const
{
    QHash<QString, QString> texts;
    const FleetSortModel *model = fleetPage()->grid()->sortModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        // The part before the first dash is the key, so a cell reading "address-suffix" and one
        // with the bare address give the same key. If two rows had the same address, the later one
        // would replace the earlier.
        const QString ip = model->index(row, column(QStringLiteral("ip"))).data().toString().section(QLatin1Char('-'), 0, 0);
        texts.insert(ip, model->index(row, column(key)).data().toString());
    }
    return texts;
}

void TestMainRoad::definedFarmIsScannedIntoTheFleetTable()
{
    // A new user's fleet page: the default farm, nothing stored.
    PcHomePage *fleet = fleetPage();
    QCOMPARE(fleet->controller()->dataSource()->rows().size(), 0);

    // Settings, farms: add one and make it current.
    showRailPage(1);
    openCategory(1);
    QTest::mouseClick(settingsPanel()->findChild<QPushButton *>(QStringLiteral("addPlace")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_window.get()));
    typeInSheet(QStringLiteral("placeName"), QStringLiteral("Loopback"));
    pressSheetSave();
    QTRY_VERIFY(!ModalSheet::top(m_window.get()));
    QTableWidget *farms = nullptr;
    // Two rows are the farm that existed from the start and the new one, which comes second. The
    // table is looked up again within the wait, as it may be rebuilt after saving.
    QTRY_VERIFY((farms = settingsPanel()->findChild<QTableWidget *>(QStringLiteral("placeTable")))
                && farms->rowCount() == 2);
    QCOMPARE(farms->item(1, 0)->text(), QStringLiteral("Loopback"));
    QTest::mouseClick(farms->viewport(), Qt::LeftButton, {}, farms->visualItemRect(farms->item(1, 0)).center());
    // The click on the row has to reach the service, because the segment added next and the scan
    // belong to the current farm.
    QTRY_COMPARE(ServiceRegistry::instance().find<PlaceService>()->currentPlaceName(), QStringLiteral("Loopback"));

    // IP segments: the range that covers the test farm.
    openCategory(2);
    QTest::mouseClick(settingsPanel()->findChild<QPushButton *>(QStringLiteral("addSegment")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_window.get()));
    // The short form names the last part's range, 1 to 5, which is the whole test farm.
    typeInSheet(QStringLiteral("segment"), QStringLiteral("127.61.0.1-5"));
    pressSheetSave();
    QTRY_VERIFY(!ModalSheet::top(m_window.get()));
    QTRY_COMPARE(settingsPanel()->findChild<QTableWidget *>(QStringLiteral("segmentTable"))->rowCount(), 1);

    // The fleet page names the new farm; Rescan finds its miners.
    showRailPage(0);
    QTRY_COMPARE(fleet->findChild<QLabel *>(QStringLiteral("currentPlace"))->text(), QStringLiteral("Current place: Loopback"));
    auto *rescan = fleet->findChild<QPushButton *>(QStringLiteral("rescan"));
    QTest::mouseClick(rescan, Qt::LeftButton);
    // The button becoming enabled again is the sign that the scan has ended; the table is read
    // after that.
    QTRY_VERIFY_WITH_TIMEOUT(rescan->isEnabled(), 30000);
    // Hash keys come in no particular order, hence the sort. Sorting as text agrees with the
    // farm's order because the last parts are single digits, 1 to 5.
    QStringList found = columnByAddress(QStringLiteral("ip")).keys();
    found.sort();
    QCOMPARE(found, m_farm.addresses());
    QVERIFY(fleet->grid()->isVisible());
}

void TestMainRoad::languageSwitchReachesRailSettingsAndFleetHeaders()
{
    QCOMPARE(headerOf(QStringLiteral("temp")), QStringLiteral(u"Temp( °C )"));
    QCOMPARE(find<QAbstractButton>(QStringLiteral("railDestination0"))->text(), QStringLiteral("Home"));

    showRailPage(1);
    openCategory(0);
    // Chinese is the entry above English, so one step up selects it. The checks that follow cover
    // texts outside the rebuilt panel, which must change without a restart.
    chooseWithKeyboard(QStringLiteral("language"), Qt::Key_Up, QStringLiteral("zh"));
    QCOMPARE(find<QAbstractButton>(QStringLiteral("railDestination0"))->text(), QStringLiteral(u"主页"));
    QCOMPARE(find<QAbstractButton>(QStringLiteral("railDestination1"))->text(), QStringLiteral(u"设置"));
    QCOMPARE(find<QPushButton>(QStringLiteral("category2"))->text(), QStringLiteral(u"扫描IP设置"));
    QCOMPARE(settingsPanel()->findChild<QComboBox *>(QStringLiteral("language"))->currentText(), QStringLiteral(u"中文"));

    showRailPage(0);
    QCOMPARE(headerOf(QStringLiteral("temp")), QStringLiteral(u"温度( °C )"));
    // The view's own model is asked as well, so that the header the grid displays is covered and
    // not just the sort model's.
    QCOMPARE(fleetPage()->grid()->mainView()->model()->headerData(column(QStringLiteral("temp")), Qt::Horizontal).toString(),
             QStringLiteral(u"温度( °C )"));

    // And back, for the cases that follow.
    showRailPage(1);
    // The language category is still the open one when the settings come back, so it is not opened
    // again.
    chooseWithKeyboard(QStringLiteral("language"), Qt::Key_Down, QStringLiteral("en"));
    QCOMPARE(find<QPushButton>(QStringLiteral("category2"))->text(), QStringLiteral("IP Segments"));
}

void TestMainRoad::temperatureUnitReloadsTheTableConverted()
{
    const QHash<QString, QString> celsius = columnByAddress(QStringLiteral("temp"));
    QString probe;
    // Looks for an address with a temperature to compare, as some miners may show none. Which one
    // is found does not matter, but without any the case would prove nothing.
    for (auto it = celsius.cbegin(); it != celsius.cend() && probe.isEmpty(); ++it) {
        if (!it.value().isEmpty())
            probe = it.key();
    }
    QVERIFY2(!probe.isEmpty(), "no miner reported a temperature");

    showRailPage(1);
    openCategory(0);
    chooseWithKeyboard(QStringLiteral("tempUnit"), Qt::Key_Down, 2);

    showRailPage(0);
    QCOMPARE(headerOf(QStringLiteral("temp")), QStringLiteral(u"Temp( °F )"));
    const QHash<QString, QString> fahrenheit = columnByAddress(QStringLiteral("temp"));
    QCOMPARE(fahrenheit.size(), celsius.size());
    // A cell can hold several temperatures separated by spaces. They are compared by position, so
    // their number must be the same before and after.
    const QStringList shownC = celsius.value(probe).split(QLatin1Char(' '));
    const QStringList shownF = fahrenheit.value(probe).split(QLatin1Char(' '));
    QCOMPARE(shownF.size(), shownC.size());
    for (int i = 0; i < shownC.size(); ++i) {
        // A text that is no number converts to 0, so the flags are needed to make it fail instead
        // of being compared as zero.
        bool okC = false;
        bool okF = false;
        const double c = shownC.at(i).toDouble(&okC);
        const double f = shownF.at(i).toDouble(&okF);
        QVERIFY2(okC && okF, qPrintable(shownC.at(i) + QStringLiteral(" / ") + shownF.at(i)));
        // 61.5 °C must appear as 61.5 * 9 / 5 + 32 = 142.7 °F. The margin of 0.006 leaves room for
        // a value rounded to two decimals, which is off by at most 0.005.
        QVERIFY2(std::abs(f - (c * 9 / 5 + 32)) < 0.006, qPrintable(shownC.at(i) + QStringLiteral(" -> ") + shownF.at(i)));
    }
}

QTEST_MAIN(TestMainRoad)
#include "TestMainRoad.moc"
