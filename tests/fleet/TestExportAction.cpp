/*
 * Drives the export from stored machine records to a finished workbook. The helper at the end
 * saves records, opens the controller on the fake page and ticks rows; a test then presses segment
 * "14" and looks at the page's alerts and picks, and at the folder. Workbook parts are read back
 * through unzip and matched as XML text, and a test skips those checks when nothing comes back.
 * Other tests call the exporter or the export action directly. Database, language, folder and page
 * are shared, so they are reset before each test.
 */
#include "FleetTestServices.h"

#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/model/Place.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "fleet/ExcelExporter.h"
#include "fleet/ExportAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A page whose folder picker answers a fixed folder, or cancels when it is empty.
class FolderView : public FakeFleetView
{
public:
    QString folder;
    // Counts cancelled picks too, so a test can tell a folder that was not asked for from one that
    // was refused.
    int picks = 0;

    // Answers within the call, so a test can look for the file right after the press without
    // running an event loop.
    void pickFolder(const QString &, std::function<void(const QString &)> picked) override
    {
        ++picks;
        if (!folder.isEmpty())
            picked(folder);
    }
};

// One part of the workbook, through unzip; empty when unzip is missing.
QString zipPart(const QString &file, const QString &part)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return {};
    QProcess process;
    // With -p unzip sends the part's bytes to standard output and unpacks nothing to disk.
    process.start(unzip, {QStringLiteral("-p"), file, part});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Turns a zero-based column index into spreadsheet letters. There is no zero digit in this
// numbering, hence the n - 1 in both places: 25 gives Z, and 26 starts with n = 27, gives A, goes
// on with n = 1 and ends as AA. An index of -1, which indexOf returns for a missing key, gives an
// empty string.
QString columnLetter(qsizetype index)
{
    QString letters;
    for (qsizetype n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(static_cast<char16_t>(u'A' + (n - 1) % 26)));
    return letters;
}

} // namespace

// The Excel export of the selected fleet rows, through the fleet controller and a fake page.
class TestExportAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(FleetTestServices::setUp());
        // A farm name that would climb out of the folder if it reached the path unchanged.
        QVERIFY(FleetTestServices::places().doAddPlace({QStringLiteral("farm-x"), QStringLiteral("../up/farm"), {}}));
        // Must come before the tests: records are stored under the current farm, and the file name
        // carries that farm's name.
        QVERIFY(FleetTestServices::places().changeCurrentPlace(QStringLiteral("farm-x")));
        // The service keeps the name as given, so a changed name in the file comes from the export
        // itself.
        QCOMPARE(FleetTestServices::places().currentPlaceName(), QStringLiteral("../up/farm"));
    }

    void cleanupTestCase() { FleetTestServices::tearDown(); }

    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        // The translator is one shared instance and some data rows switch it to Chinese.
        Translator::instance().setLanguage(QStringLiteral("en"));
        FleetTestServices::clearTables();
        // Replacing the pointer destroys the previous folder object, which deletes its directory
        // and files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A new page drops old alerts and picks. The folder has to be set afterwards, because this
        // assignment empties it.
        m_view = FolderView();
        m_view.folder = m_dir->path();
    }

    // Two selected rows, in the order of selection: every column of the order, the scan time
    // as a formatted date-time cell, a missing value as "null", the address without its alarm.
    void exportsSelectedRowsIntoTheChosenFolder()
    {
        PcHomeController controller;
        const QStringList ips{QStringLiteral("127.60.0.1"), QStringLiteral("127.60.0.2"), QStringLiteral("127.60.0.3")};
        // Selected against the stored order and with the middle machine left out, so both the row
        // order and the filtering show in the result.
        openWithSelection(controller, ips, {2, 0});

        controller.onSegmentPressed(QStringLiteral("14"));
        QCOMPARE(m_view.picks, 1);
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString file = files.first();
        // Slashes in "../up/farm" become underscores while the dots stay. The part after the name
        // is not known to the test, so just the two ends are compared.
        QVERIFY2(file.startsWith(u"MachineData_.._up_farm_") && file.endsWith(u".xlsx"), qPrintable(file));
        const QString path = QDir(m_dir->path()).filePath(file);
        // Comparing the whole list also proves that no second alert was shown.
        QCOMPARE(m_view.alerts, QStringList{QStringLiteral(u"导出成功|File Path: ") + path});

        QFile workbook(path);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        QVERIFY(workbook.size() > 0);
        // An xlsx file is a zip archive, and those begin with the bytes PK.
        QCOMPARE(workbook.read(2), QByteArray("PK"));

        // Text cells hold an index into this shared table, so texts are looked up here and the
        // layout in the sheet part.
        const QString strings = zipPart(path, QStringLiteral("xl/sharedStrings.xml"));
        if (strings.isEmpty())
            QSKIP("unzip is not available to read the workbook back");
        const QString sheet = zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QStringList order = controller.columnOrder();
        QCOMPARE(order.size(), 27);
        // The lazy group stops at the first closing row tag; a greedy one would run on and count
        // the cells of later rows.
        const QRegularExpression row1(QStringLiteral("<row r=\"1\"[^>]*>(.*?)</row>"));
        QCOMPARE(row1.match(sheet).captured(1).count(QStringLiteral("<c ")), 27);
        // One header row and two machines end at row 3.
        QVERIFY(sheet.contains(u"<row r=\"3\""));
        QVERIFY(!sheet.contains(u"<row r=\"4\""));
        for (const QString &header : {QStringLiteral("<t>ID</t>"), QStringLiteral("<t>DNA</t>"),
                                      QStringLiteral("<t>Scan time</t>"), QStringLiteral("<t>null</t>")})
            QVERIFY2(strings.contains(header), qPrintable(header));
        // The first machine is stored with a pool alarm, so its grid address has this suffix and a
        // plain copy of it would fail here.
        QVERIFY(!strings.contains(u"-pool"));
        // Strings are numbered as first written: the third machine's row comes first.
        const qsizetype third = strings.indexOf(QStringLiteral("<t>127.60.0.3</t>"));
        const qsizetype first = strings.indexOf(QStringLiteral("<t>127.60.0.1</t>"));
        // A missing text gives -1. Requiring third above 0 and first above third therefore proves
        // that both are present.
        QVERIFY(third > 0 && first > third);
        QVERIFY(!strings.contains(u"127.60.0.2"));
        const QString scanColumn = columnLetter(order.indexOf(QStringLiteral("updateAt")));
        for (const QString &r : {QStringLiteral("2"), QStringLiteral("3")}) {
            // A date is a bare number with a style. A shared string would have t="s" among its
            // attributes and not match.
            const QRegularExpression dateCell(QStringLiteral("<c r=\"%1%2\" s=\"(\\d+)\"><v>[0-9.]+</v></c>").arg(scanColumn, r));
            QVERIFY2(dateCell.match(sheet).hasMatch(), qPrintable(scanColumn + r));
        }
        QVERIFY(zipPart(path, QStringLiteral("xl/styles.xml")).contains(u"formatCode=\"yyyy-mm-dd HH:mm:ss\""));
    }

    // A value longer than a cell holds is cut with a marker; the rest of the workbook is whole.
    void longValueIsCutNotFatal()
    {
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("long.xlsx"));
        // Excel allows 32,767 characters in a cell, so 40,000 must be cut.
        const QString longText = QString(40000, QLatin1Char('v'));
        // An emoji straddling the cut: neither half of it may stay.
        QString straddling = QString(40000, QLatin1Char('w'));
        const QString marker = QStringLiteral(u"…[已截断, 共 40000 字符]");
        // The text kept before the marker ends one unit after this position, so the first half of
        // the emoji is the last unit kept and the second half the first one dropped. Two units
        // replace two, which leaves the length at the 40000 named in the marker.
        straddling.replace(ExcelExporter::maxCellChars - marker.size() - 1, 2, QStringLiteral(u"\U0001F600"));
        const Result<void> written = ExcelExporter::write(path, {QStringLiteral("ver"), QStringLiteral("ip")},
                                                          {{longText, QStringLiteral("127.60.0.9")}, {straddling, QStringLiteral("x")}});
        // The message may be built even on success, so error() is asked for just when the write
        // failed.
        QVERIFY2(written.isOk(), qPrintable(written.isOk() ? QString() : written.error()));

        const QString cut = ExcelExporter::cellText(longText);
        QCOMPARE(cut.size(), ExcelExporter::maxCellChars);
        QVERIFY(cut.endsWith(marker));
        const QString cutPair = ExcelExporter::cellText(straddling);
        // May fall short of the limit, since dropping half an emoji frees one unit.
        QVERIFY(cutPair.size() <= ExcelExporter::maxCellChars);
        QVERIFY(!cutPair.chopped(marker.size()).back().isHighSurrogate());
        QCOMPARE(ExcelExporter::cellText(QStringLiteral("short")), QStringLiteral("short"));

        const QString strings = zipPart(path, QStringLiteral("xl/sharedStrings.xml"));
        if (strings.isEmpty())
            QSKIP("unzip is not available to read the workbook back");
        // This cell follows the cut one in its row, so finding it shows that writing went on.
        QVERIFY(strings.contains(QStringLiteral("<t>127.60.0.9</t>")));
        QVERIFY(strings.contains(marker));
    }

    // Nothing selected: the alert, no folder asked for. A cancelled pick: nothing at all.
    void emptySelectionAndCancelledPickWriteNothing()
    {
        PcHomeController controller;
        openWithSelection(controller, {QStringLiteral("127.60.0.9")}, {});
        controller.onSegmentPressed(QStringLiteral("14"));
        QCOMPARE(m_view.alerts, QStringList{QStringLiteral(u"错误|请选择机器")});
        QCOMPARE(m_view.picks, 0);

        controller.handleTableListCheckBox({controller.dataSource()->rows().first()}, {});
        // Removes the first press's alert, so the check below speaks of the second press alone.
        // The pick counter is still 0 and needs no reset.
        m_view.alerts.clear();
        m_view.folder.clear();
        controller.onSegmentPressed(QStringLiteral("14"));
        QCOMPARE(m_view.picks, 1);
        QVERIFY(m_view.alerts.isEmpty());
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
    }

    void fileNameStaysInsideTheFolder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("placeName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english") << "en" << "Farm 1" << "MachineData_Farm 1_42.xlsx";
        QTest::newRow("chinese") << "zh" << QStringLiteral(u"矿场") << QStringLiteral(u"机器数据_矿场_42.xlsx");
        // An empty farm name keeps both underscores around it.
        QTest::newRow("no farm") << "en" << "" << "MachineData__42.xlsx";
        QTest::newRow("parent dirs") << "en" << "../../x" << "MachineData_.._.._x_42.xlsx";
        // The colon, backslash, slash, asterisk and question mark each become one underscore; the
        // last two join the separator before 42, which makes three in a row.
        QTest::newRow("separators and drive") << "en" << "C:\\a/b*?" << "MachineData_C__a_b___42.xlsx";
        QTest::newRow("control character") << "en" << "a\nb" << "MachineData_a_b_42.xlsx";
    }

    void fileNameStaysInsideTheFolder()
    {
        QFETCH(QString, language);
        QFETCH(QString, placeName);
        QFETCH(QString, expected);
        Translator::instance().setLanguage(language);
        const QString name = ExportAction::fileName(placeName, 42);
        QCOMPARE(name, expected);
        const QDir folder(m_dir->path());
        // A separator left in the name would give the file another parent directory.
        QCOMPARE(QFileInfo(folder.filePath(name)).absolutePath(), folder.absolutePath());
    }

    // The machine type is written as the table shows it, in the interface's language; the
    // other texts stay as stored.
    void writesTheMachineTypeAsShown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("antminer in english") << "en" << QStringLiteral(u"蚂蚁矿机") << "Antminer";
        QTest::newRow("antminer in chinese") << "zh" << QStringLiteral(u"蚂蚁矿机") << QStringLiteral(u"蚂蚁矿机");
        QTest::newRow("no translation") << "en" << "Tarsio" << "Tarsio";
    }

    void writesTheMachineTypeAsShown()
    {
        QFETCH(QString, language);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        Translator::instance().setLanguage(language);
        GridRow row;
        // Both columns hold the same text, so a difference in the output can come from the column
        // key alone.
        row.cells = {{QStringLiteral("worker"), stored}, {QStringLiteral("machineType"), stored}};
        const QVariantList values = ExportAction::rowValues(row, {QStringLiteral("worker"), QStringLiteral("machineType")},
                                                            {QStringLiteral("Worker"), QStringLiteral("Machine Type")});
        QCOMPARE(values, (QVariantList{stored, written}));
    }

private:
    // Stores one record per address under the current farm (the first with a pool alarm and
    // no firmware version) and selects the rows at `chosen`, in that order.
    void openWithSelection(PcHomeController &controller, const QStringList &ips, const QList<int> &chosen)
    {
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (qsizetype i = 0; i < ips.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, ips.at(i), QStringLiteral("dna-%1").arg(i));
            // One millisecond per record keeps the scan times distinct.
            record.updateAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch() + i;
            record.ver = QStringLiteral("v%1").arg(i);
            if (i == 0) {
                record.execType = QStringLiteral("1");
                record.ver.reset();
            }
            records.append(record);
        }
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
        // The records are saved and the page is attached before the controller starts, so it finds
        // both when it loads.
        controller.setView(&m_view);
        controller.onInit();
        controller.onReady();
        // The outer loop runs over `chosen`, which makes ticks follow that order; looping over the
        // grid first would give the grid's order.
        for (const int index : chosen) {
            for (const GridRow &row : controller.dataSource()->rows()) {
                // The alarm suffix has to come off first, or the first machine would not match its
                // own address.
                if (GridRow::bareAddress(row.text(u"ip")) == ips.at(index))
                    controller.handleTableListCheckBox({row}, {});
            }
        }
        // Catches a chosen address that matched no row.
        QCOMPARE(controller.multipleMap().size(), chosen.size());
    }

    std::unique_ptr<QTemporaryDir> m_dir; // a fresh folder for each test
    // Controllers hold a pointer to this member. They are local to their tests, so they are gone
    // before init() replaces its contents.
    FolderView m_view;
};

QTEST_GUILESS_MAIN(TestExportAction)
#include "TestExportAction.moc"
