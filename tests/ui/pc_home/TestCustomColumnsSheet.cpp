/*
 * Clicks the chips of the column chooser and checks that three things agree: the chip's checked
 * state, the visibility the controller answers for the column, and the switch stored as JSON in
 * HiCache. Each test starts with no stored switches, a new window and a new controller;
 * openSheet() puts the chooser over that window and chip() looks up a button in whichever sheet is
 * on top. The cache is started once, before the first test. Cache and interface language are
 * shared by the whole process, so init() clears the one and cleanup() resets the other.
 */
#include "ui/pc_home/CustomColumnsSheetPage.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "fleet/PcHomeController.h"
#include "ui/sheet/CircularIconButton.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/ModalSheetTitle.h"
#include "ui/sheet/SheetCloseButton.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Object names of the chips in reading order, row by row. The same names are the keys of the
// stored JSON, so a renamed chip would also lose its saved switch.
const QStringList kChipOrder{
    "columnTHSav", "columnTemp",     "columnTMax", "columnTAvg",      "columnPool", "columnProtocol", "columnWorkMode",
    "columnDna",   "columnType",     "columnElapsed", "columnScanTime", "columnFanR", "columnFanStatus", "columnPS",
    "columnVer",   "columnMaxChipT", "columnBootBy", "columnMask",     "columnGateway",
};

// The always-shown columns, whatever the chips say.
const QStringList kFixedColumns{"sequence", "ip", "ghsspd", "worker", "status", "cpu", "machineType"};

// Reads the cache directly instead of asking the controller, which shows that a choice was really
// written. A missing or malformed switch gives nullopt, so it can't pass for a stored false.
std::optional<bool> storedSwitch(const QString &name)
{
    const std::optional<QString> text = HiCache::getInstance().get<QString>(PrefKeys::customColumnKey);
    if (!text)
        return std::nullopt;
    // With exceptions turned off, unparsable text gives a discarded value; is_object() is false
    // for it and the function ends in nullopt.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    const std::string key = name.toStdString();
    // The order matters: operator[] on a const object needs an existing key, and get<bool>()
    // throws on a value of another type.
    if (!json.is_object() || !json.contains(key) || !json[key].is_boolean())
        return std::nullopt;
    return json[key].get<bool>();
}

} // namespace

class TestCustomColumnsSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chipsInOrderWithTheirLabels();
    void chipHidesItsColumn_data();
    void chipHidesItsColumn();
    void everyChipOffLeavesTheFixedColumns();
    void chipsFollowTheController();
    void closeOnlyClosesAndKeepsTheChoices();
    void sheetGoesWithItsController();
    void chipsOnAndOffLookDifferent();
    void sheetIsAsTallAsItsChips_data();
    void sheetIsAsTallAsItsChips();

private:
    QPushButton *chip(const QString &name) const;
    ModalSheet *openSheet();

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PcHomeController> m_controller;
};

void TestCustomColumnsSheet::initTestCase()
{
    // Qt derives per-application settings and data locations from these two names, so they are set
    // before the cache starts.
    QApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QApplication::setApplicationName(QStringLiteral("test_custom_columns_sheet"));
    QVERIFY(HiCache::preInit().isOk());
}

void TestCustomColumnsSheet::init()
{
    // Removed before the controller is built, so that choices from an earlier test or run can't
    // reach it. Tests such as chipsInOrderWithTheirLabels() rely on every chip starting checked.
    QVERIFY(HiCache::getInstance().remove(PrefKeys::customColumnKey));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1400, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_controller = std::make_unique<PcHomeController>();
}

void TestCustomColumnsSheet::cleanup()
{
    // Qt Test calls cleanup() after a failed test as well, so a test that stopped while in Chinese
    // doesn't pass that language on to the next one.
    Translator::instance().setLanguage(QStringLiteral("en"));
    // The window is destroyed while the controller is still alive. sheetGoesWithItsController()
    // covers the opposite order.
    m_window.reset();
    m_controller.reset();
}

// Gives null when no sheet is open or no button has that object name. The lookup is repeated on
// each call, so it follows a sheet that was closed and opened again.
QPushButton *TestCustomColumnsSheet::chip(const QString &name) const
{
    ModalSheet *sheet = ModalSheet::top(m_window.get());
    return sheet ? sheet->findChild<QPushButton *>(name) : nullptr;
}

ModalSheet *TestCustomColumnsSheet::openSheet()
{
    CustomColumnsSheetPage::open(m_window.get(), m_controller.get());
    return ModalSheet::top(m_window.get());
}

void TestCustomColumnsSheet::chipsInOrderWithTheirLabels()
{
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<ModalSheetTitle *>()->text(), QStringLiteral("Customized"));

    QWidget *body = sheet->findChild<QWidget *>(QStringLiteral("custom_columns_sheet_page"));
    QVERIFY(body);
    // Direct children only, so that the count covers the chips and no button nested deeper in the
    // page.
    QList<QPushButton *> buttons = body->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(buttons.size(), kChipOrder.size());
    // Positions mean something only after the layout has run, so the sort waits until the last
    // chip is visible.
    QTRY_VERIFY(buttons.last()->isVisible());
    // findChildren() doesn't return widgets by position. Sorting by row and then by x makes the
    // comparison test what the operator sees.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QStringList order;
    for (QPushButton *button : std::as_const(buttons)) {
        order << button->objectName();
        // With nothing stored, every chip starts switched on.
        QVERIFY(button->isChecked());
    }
    QCOMPARE(order, kChipOrder);
    // The chips wrap into rows inside the sheet.
    QVERIFY(buttons.first()->y() < buttons.last()->y());
    QVERIFY(body->rect().contains(buttons.last()->geometry()));

    QCOMPARE(chip("columnTHSav")->text(), QStringLiteral("Hash avg(T)"));
    QCOMPARE(chip("columnDna")->text(), QStringLiteral("DNA"));
    QCOMPARE(chip("columnGateway")->text(), QStringLiteral("Gateway"));
    // The language changes while the sheet is open, so the existing chips must take new labels.
    // The first check retries until that has happened; DNA reads the same in both languages.
    Translator::instance().setLanguage(QStringLiteral("zh"));
    QTRY_COMPARE(chip("columnTHSav")->text(), QStringLiteral(u"平均算力(T)"));
    QCOMPARE(chip("columnTemp")->text(), QStringLiteral(u"温度"));
    QCOMPARE(chip("columnDna")->text(), QStringLiteral("DNA"));
}

void TestCustomColumnsSheet::chipHidesItsColumn_data()
{
    // Chip names and column keys are paired by hand because one can't be derived from the other:
    // columnScanTime controls updateAt, and columnMaxChipT controls mtmax.
    QTest::addColumn<QString>("chipName");
    QTest::addColumn<QString>("columnKey");

    QTest::newRow("Hash avg") << "columnTHSav" << "ghsavg";
    QTest::newRow("Temp") << "columnTemp" << "temp";
    QTest::newRow("TMax") << "columnTMax" << "tmax";
    QTest::newRow("TAvg") << "columnTAvg" << "tavg";
    QTest::newRow("Pool") << "columnPool" << "pool";
    QTest::newRow("DHCP") << "columnProtocol" << "protocol";
    QTest::newRow("Work mode") << "columnWorkMode" << "workmode";
    QTest::newRow("DNA") << "columnDna" << "dna";
    QTest::newRow("Model") << "columnType" << "type";
    QTest::newRow("Uptime") << "columnElapsed" << "elapsed";
    QTest::newRow("Scan time") << "columnScanTime" << "updateAt";
    QTest::newRow("Fan ratio") << "columnFanR" << "fanr";
    QTest::newRow("Fan status") << "columnFanStatus" << "fanstatus";
    QTest::newRow("Power status") << "columnPS" << "ps";
    QTest::newRow("Version") << "columnVer" << "ver";
    QTest::newRow("MaxChipT") << "columnMaxChipT" << "mtmax";
    QTest::newRow("BootBy") << "columnBootBy" << "bootby";
    QTest::newRow("Mask") << "columnMask" << "mask";
    QTest::newRow("Gateway") << "columnGateway" << "gateway";
}

void TestCustomColumnsSheet::chipHidesItsColumn()
{
    QFETCH(QString, chipName);
    QFETCH(QString, columnKey);

    QVERIFY(openSheet());
    QPushButton *button = chip(chipName);
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    // Created after the sheet has opened, so it counts only what the clicks announce.
    QSignalSpy updates(m_controller.get(), &PcHomeController::updated);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());
    QVERIFY(!m_controller->getColumnVisibility(columnKey));
    QCOMPARE(storedSwitch(chipName), std::optional<bool>(false));
    QCOMPARE(updates.size(), 1);
    // The signal's first argument names the parts of the page to refresh. The pager and the
    // chooser itself are among them, not just the table.
    QCOMPARE(updates.at(0).at(0).toStringList(),
             (QStringList{"pc_home", "data_table", "custom_columns_dialog", "data_pager"}));
    // Only that column went.
    for (const QString &other : {QStringLiteral("ip"), QStringLiteral("temp"), QStringLiteral("gateway")}) {
        // The row's own column is skipped: the Temp row checks ip and gateway, while the Pool row
        // checks all three.
        if (other != columnKey)
            QVERIFY2(m_controller->getColumnVisibility(other), qPrintable(other));
    }

    // The second click must store an explicit true; a removed key would come back as nullopt and
    // fail.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    QVERIFY(m_controller->getColumnVisibility(columnKey));
    QCOMPARE(storedSwitch(chipName), std::optional<bool>(true));
}

void TestCustomColumnsSheet::everyChipOffLeavesTheFixedColumns()
{
    QVERIFY(openSheet());
    // All chips start on, so one click on each switches every one of them off.
    for (const QString &name : kChipOrder) {
        QPushButton *button = chip(name);
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    for (const QString &key : kFixedColumns)
        QVERIFY2(m_controller->getColumnVisibility(key), qPrintable(key));
    for (const char *key : {"ghsavg", "temp", "dna", "updateAt", "gateway"})
        QVERIFY2(!m_controller->getColumnVisibility(QLatin1String(key)), key);
    // The status switch has no chip and stays as it was.
    QVERIFY(m_controller->customColumns().columnStatus);
    // No click touched this switch and init() had removed the stored text, so finding it here
    // shows that switches without a chip are saved too.
    QCOMPARE(storedSwitch(QStringLiteral("columnStatus")), std::optional<bool>(true));
}

void TestCustomColumnsSheet::chipsFollowTheController()
{
    QVERIFY(openSheet());
    QSignalSpy updates(m_controller.get(), &PcHomeController::updated);
    // Works on a copy of the switches and hands it back in one call, so two changed columns give a
    // single update.
    CustomColumnsModel model = m_controller->customColumns();
    model.columnPool = false;
    model.columnMask = false;
    m_controller->onChangeCustomColumns(model);

    QVERIFY(!chip("columnPool")->isChecked());
    QVERIFY(!chip("columnMask")->isChecked());
    QVERIFY(chip("columnTemp")->isChecked());
    // Redrawing the chips is not a toggle: nothing more is announced.
    QCOMPARE(updates.size(), 1);
}

void TestCustomColumnsSheet::closeOnlyClosesAndKeepsTheChoices()
{
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    QPushButton *button = chip("columnVer");
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);

    // Starts after the chip was clicked, so that any signal it holds could only come from closing.
    QSignalSpy updates(m_controller.get(), &PcHomeController::updated);
    auto *close = sheet->findChild<SheetCloseButton *>();
    QVERIFY(close);
    QTest::mouseClick(close->button(), Qt::LeftButton);
    QTRY_VERIFY(!ModalSheet::top(m_window.get()));
    QVERIFY(updates.isEmpty());
    QVERIFY(!m_controller->customColumns().columnVer);

    // A newly opened sheet must take its chips from the controller's current choices, not from the
    // defaults.
    QVERIFY(openSheet());
    QVERIFY(!chip("columnVer")->isChecked());
    QVERIFY(chip("columnBootBy")->isChecked());
}

// The fleet page leaving (the window narrowed) takes the chooser with it.
void TestCustomColumnsSheet::sheetGoesWithItsController()
{
    // A QPointer turns null when the sheet is deleted, which makes the check at the end possible
    // without touching a dead object.
    QPointer<ModalSheet> sheet = openSheet();
    QVERIFY(sheet);
    m_controller.reset();
    // The sheet must stop being the top one at once, while its deletion may wait for the event
    // loop, hence the retry on the next line.
    QVERIFY(!ModalSheet::top(m_window.get()));
    QTRY_VERIFY(!sheet);
}

// In the light theme too, where the containers are as pale as the surfaces.
void TestCustomColumnsSheet::chipsOnAndOffLookDifferent()
{
    QVERIFY(openSheet());
    CustomColumnsModel model = m_controller->customColumns();
    model.columnPool = false;
    m_controller->onChangeCustomColumns(model);
    QPushButton *off = chip("columnPool");
    QPushButton *on = chip("columnTemp");
    QTRY_VERIFY(off->isVisible() && on->isVisible());
    // Takes the colour of one pixel, 10 in from the left edge at half height, as the chip's fill.
    const auto fill = [](QPushButton *button) {
        return button->grab().toImage().pixelColor(10, button->height() / 2);
    };
    const QColor a = fill(off);
    const QColor b = fill(on);
    // The largest difference in a single channel counts, not the sum. Fills of (240, 240, 240) and
    // (210, 235, 240) give 30 and pass; a shift of 10 in all three channels gives 10 and fails.
    const int difference = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    QVERIFY2(difference >= 24, qPrintable(a.name() + QLatin1Char(' ') + b.name()));
}

void TestCustomColumnsSheet::sheetIsAsTallAsItsChips_data()
{
    // Label widths differ between the languages, so the chips may wrap into a different number of
    // rows.
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Chinese") << QStringLiteral("zh");
}

// No minimum height: the dialog holds the wrapped rows of chips and nothing more.
void TestCustomColumnsSheet::sheetIsAsTallAsItsChips()
{
    QFETCH(QString, language);
    Translator::instance().setLanguage(language);
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    // The panel may still be moving after the sheet opens, so nothing is measured until it has
    // reached its target geometry.
    QTRY_COMPARE(sheet->panel()->geometry(), sheet->panelTargetGeometry());
    QCOMPARE(sheet->panel()->width(), 560);
    const QPushButton *last = chip("columnGateway");
    QTRY_VERIFY(last->isVisible());
    const QWidget *body = sheet->findChild<QWidget *>(QStringLiteral("custom_columns_sheet_page"));
    // Every chip shows without scrolling, with little room to spare under the last row.
    const int lastBottom = last->mapTo(sheet->panel(), QPoint(0, last->height())).y();
    QVERIFY2(lastBottom <= sheet->panel()->height(), qPrintable(QString::number(lastBottom)));
    // The bottom of the last chip is measured in panel coordinates. In a panel 300 high, a last
    // row ending at 260 leaves 40 and passes; one ending at 230 leaves 70 and fails.
    QVERIFY2(sheet->panel()->height() - lastBottom < 60, qPrintable(QString::number(sheet->panel()->height() - lastBottom)));
    QVERIFY(body->height() < 300);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
QTEST_MAIN(TestCustomColumnsSheet)
#include "TestCustomColumnsSheet.moc"
