/*
 * Takes one firmware image through the upgrade sheet to three simulated miners and compares what
 * they received with the bytes that were written to disk. Setup starts the farm, puts a fake web
 * interface on the addresses of the second and third miner, launches the window and stores
 * matching records. The first case selects the rows, picks or drops files and follows the
 * statuses; it ends with the sheet reopened, and the second case carries on from there with files
 * that must be refused. Window, farm and temporary directory are shared by both cases, and the
 * helpers stand in for the operator's drags, file dialog and alerts.
 */
#include "ui/ShellFixture.h"

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
#include "fleet/UpgradeAction.h"
#include "miner/net/HttpUrl.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"
#include "support/FakeUpgradeWeb.h"
#include "support/FirmwareReceiver.h"
#include "ui/loading/LoadingOverlay.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_home/UpgradeDropZone.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md); the boards'
// web interfaces listen on one port of their own.
const QString kBase = QStringLiteral("127.156.0.1");
// Two servers can share this port because they listen on different addresses. The same number has
// to be given to HttpUrl, or the uploads would go elsewhere.
constexpr quint16 kWebPort = 18156;

// Builds a repeatable image: the same size gives the same bytes, so checksums can be compared
// later. The values stay within 0 to 250, and i / 1300 shifts the pattern by one more in each
// further block of 1300 bytes, so swapped or repeated blocks alter the content. Byte 1 is 7, byte
// 36 is 252 % 251 = 1, and byte 1300 is 9101 % 251 = 65.
QByteArray firmware(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 1300) % 251);
    return bytes;
}

} // namespace

// The firmware upgrade on the real window, over simulated miners: a maker's miner by packets,
// a V410 board and an Antminer by HTTP upload. The sheet opened from the selection bar, a
// wrong file refused, a file picked in the file dialog behind the loading overlay, removed
// and dropped again, Upgrade and its confirmation, the statuses while it runs and after,
// and the image whole on every miner.
class TestUpgradeSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestUpgradeSheet");
        // Set before the window is launched, so that requests to miners use the fake servers' port
        // from the start.
        HttpUrl::setMinerPort(kWebPort);
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        // The farm must already be running here, because the web interfaces borrow the addresses
        // of its miners 1 and 2.
        QVERIFY2(m_v410.start(m_farm.address(1), kWebPort), qPrintable(m_v410.error()));
        QVERIFY2(m_antminer.start(m_farm.address(2), kWebPort), qPrintable(m_antminer.error()));
        m_window = std::make_unique<MainWindow>();
        MyApp::launch(*m_window);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<PcNavigatorPage *>(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(fleetPage());

        const QString placeId = PlaceService::to()->currentPlaceId();
        // Leftover records would add rows, and selectAllMiners waits for a row count equal to the
        // size of the farm.
        QVERIFY(DbService::to()->machineDao().cleanMachineLog().isOk());
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record;
            record.placeId = placeId;
            record.ip = m_farm.address(i);
            record.dna = QStringLiteral("dna-%1").arg(i);
            // The type and cpu follow the farm's own order, two Tarsio miners and then the
            // Antminer: index 0 is Tarsio with H6, index 1 Tarsio with V410, index 2 the Antminer
            // with H6. These fields are what tells the three upgrade routes apart in the records.
            record.machineType = i < 2 ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
            record.cpu = i == 1 ? QStringLiteral("V410") : QStringLiteral("H6");
            records.append(record);
        }
        QVERIFY(DbService::to()->machineDao().saveBatchMachineLog(records).isOk());
        // The records were written straight to the database while the page was already open, so it
        // has to be told to read them again.
        fleetPage()->controller()->refreshDataSource();
    }

    void cleanupTestCase()
    {
        // The window is destroyed before the workers are ended, and the miners stop last, so a
        // worker still finishing keeps its counterpart.
        m_window.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        m_farm.stop();
    }

    void upgradeTheSelectedMiners()
    {
        // 40 blocks of 1300 bytes and a tail of 77 give 52077 bytes. The uneven tail makes a lost
        // or padded last piece show up in the size and the checksum.
        const QByteArray bytes = firmware(40 * 1300 + 77);
        const QString path = writeFile(QStringLiteral("fw.tfw"), bytes);
        // Holds the same bytes as the good file, so a refusal can come from the extension and not
        // from the content.
        const QString wrong = writeFile(QStringLiteral("image.zip"), bytes);
        const QString other = writeFile(QStringLiteral("other.bmu"), firmware(10));
        // The maker's miner answers a little late, so its "Upgrading now..." can be seen.
        FakeMinerBehaviour slow;
        slow.delayMs = 40;
        m_farm.setBehaviour(0, slow);
        // The order of selection matters, since the sheet's "Send To" line is compared with this
        // list joined as it stands. A failed selection gives an empty list and stops at the size
        // check.
        const QStringList addresses = selectAllMiners();
        QCOMPARE(addresses.size(), m_farm.size());
        QPushButton *action = nullptr;
        QTRY_VERIFY((action = find<QPushButton>(QStringLiteral("action_9"))) && action->isVisible());

        QTest::mouseClick(action, Qt::LeftButton);
        // Guarded, so that the test can tell a sheet that stayed open from one that was destroyed,
        // and can be pointed at the reopened sheet later.
        QPointer<ModalSheet> sheet = ModalSheet::top(m_window.get());
        QVERIFY(sheet && sheet->page()->findChild<QWidget *>(QStringLiteral("upgrade_sheet_page")));
        auto *upload = sheet->findChild<QPushButton *>(QStringLiteral("uploadFile"));
        auto *upgrade = sheet->findChild<QPushButton *>(QStringLiteral("upgradeButton"));
        auto *zone = sheet->findChild<UpgradeDropZone *>(QStringLiteral("upgradeDropZone"));
        QTRY_VERIFY(upload->isVisible());
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("upgradeTitle"))->text(), QStringLiteral("Select firmware file"));
        QCOMPARE(upload->text(), QStringLiteral("Upload or drag"));
        QCOMPARE(upgrade->text(), QStringLiteral("Upgrade"));
        QVERIFY(!upgrade->isEnabled());
        QCOMPARE(sheet->findChild<QPlainTextEdit *>(QStringLiteral("sendToField"))->toPlainText(),
                 QStringLiteral("Send To: ") + addresses.join(QStringLiteral(" , ")));

        // A wrong extension is refused with the alert, whether dropped or picked.
        drop(zone, {wrong});
        closeAlert(QStringLiteral("Upgrade file extension type is wrong"));
        QTest::mouseClick(upload, Qt::LeftButton);
        // The click has already returned with the dialog open, so this line can operate it. A
        // dialog that blocked inside the click would never let the test get here.
        pickInDialog(wrong);
        closeAlert(QStringLiteral("Upgrade file extension type is wrong"));
        QVERIFY(upload->isVisible());

        // Picked: read behind the overlay, whose success mark shows before it goes.
        QTest::mouseClick(upload, Qt::LeftButton);
        pickInDialog(path);
        LoadingOverlay *overlay = LoadingOverlay::instance();
        QVERIFY(overlay);
        // The stages are awaited in order: the success mark while input is still caught, the file
        // name on the sheet, the mark gone, input released. Waiting for the release keeps the next
        // click from falling into the overlay's time.
        QTRY_COMPARE(overlay->content(), LoadingOverlay::Content::Success);
        QVERIFY(overlay->catchesInput());
        auto *fileName = sheet->findChild<QLabel *>(QStringLiteral("upgradeFileName"));
        QTRY_VERIFY(fileName->isVisible());
        QCOMPARE(fileName->text(), QStringLiteral("fw.tfw"));
        QVERIFY(!upload->isVisible());
        QVERIFY(upgrade->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(overlay->content(), LoadingOverlay::Content::None, 5000);
        QTRY_VERIFY(!overlay->catchesInput());

        // Removed, then dropped with two more files: only the first counts.
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("removeUploadFile")), Qt::LeftButton);
        QTRY_VERIFY(upload->isVisible());
        QVERIFY(!upgrade->isEnabled());
        drop(zone, {path, other, wrong});
        QTRY_VERIFY(fileName->isVisible());
        QCOMPARE(fileName->text(), QStringLiteral("fw.tfw"));
        // The drag-enter event sent by drop() begins a drag on the zone; the drop has to end it.
        QVERIFY(!zone->isDragging());
        QTRY_VERIFY(!overlay->catchesInput());
        // The third dropped file has the wrong extension, so the absence of an alert shows that
        // the files after the first are not even judged.
        QVERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("fleetAlert")));

        QTest::mouseClick(upgrade, Qt::LeftButton);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = m_window->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());
        QCOMPARE(box->informativeText(), QStringLiteral("After a successful upgrade, the machine will automatically restart"));
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("confirmOk")), Qt::LeftButton);

        auto *response = sheet->findChild<QTextEdit *>(QStringLiteral("upgradeResponse"));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("upgradeResponseTitle"))->text(), QStringLiteral("Response : \n"));
        // A status is the address, a line break and the text. Matching both together ties the
        // message to the first miner rather than to one of the others.
        QTRY_VERIFY(response->toPlainText().contains(m_farm.address(0) + QStringLiteral("\nUpgrading now...")));
        // The miner upgraded by packets reports the image size, here "upgrade image of 52077
        // bytes", while the two uploads end in "Success".
        const QString done = QStringLiteral("upgrade image of %1 bytes").arg(bytes.size());
        QTRY_VERIFY_WITH_TIMEOUT(response->toPlainText().contains(done), 30000);
        // The text is read once the whole upgrade has ended; the packet miner's line alone does
        // not prove that the other two have finished.
        QTRY_VERIFY(!fleetPage()->controller()->upgradeAction()->isUpgrading());
        // One snapshot serves the checks that follow, so they judge the same text, and a failure
        // can print it.
        const QString shown = response->toPlainText();
        QVERIFY2(shown.contains(m_farm.address(1) + QStringLiteral("\nSuccess")), qPrintable(shown));
        QVERIFY2(shown.contains(m_farm.address(2) + QStringLiteral("\nSuccess")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("Upgrading now...")));
        QVERIFY(sheet); // the upgrade ends without a result message; the sheet stays

        // Size and checksum together show that the image arrived complete and in order, and the
        // single reboot that the restart happened once.
        QCOMPARE(m_farm.state(0).received.imageSize, bytes.size());
        QCOMPARE(m_farm.state(0).received.imageChecksum, FirmwareReceiver::checksum(bytes));
        QCOMPARE(m_farm.state(0).reboots, 1);
        // Exactly one upload on both boards rules out a repeated send; the file name must arrive
        // without its directory.
        for (const FakeUpgradeWeb *web : {&m_v410, &m_antminer}) {
            QCOMPARE(web->uploads().size(), 1);
            QCOMPARE(web->uploads().first().fileName, QStringLiteral("fw.tfw"));
            QCOMPARE(web->uploads().first().checksum, FirmwareReceiver::checksum(bytes));
        }
        // The two boards upgraded over HTTP must have received no command through the farm's own
        // interface.
        QVERIFY(m_farm.journal(1).isEmpty());
        QVERIFY(m_farm.journal(2).isEmpty());

        // Closing resets the sheet: reopened, it offers the upload again with no statuses.
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton")), Qt::LeftButton);
        // The sheet is destroyed some time after the click, so both its pointer and the window's
        // top sheet are awaited before opening another.
        QTRY_VERIFY(sheet.isNull());
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("action_9")), Qt::LeftButton);
        sheet = ModalSheet::top(m_window.get());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->findChild<QPushButton *>(QStringLiteral("uploadFile"))->isVisible());
        QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("upgradeButton"))->isEnabled());
        // Empty text and a disabled button show that neither the statuses nor the chosen file
        // survived the closing.
        QVERIFY(sheet->findChild<QTextEdit *>(QStringLiteral("upgradeResponse"))->toPlainText().isEmpty());
    }

    // A file that gives no packets says why under the upload button, at once and without the
    // success mark; the next good file clears the reason.
    void refusedFileSaysWhy()
    {
        // The earlier case leaves the sheet open with no file chosen. If there is none, it is
        // opened from the selection bar.
        QPointer<ModalSheet> sheet = ModalSheet::top(m_window.get());
        if (!sheet) {
            QTest::mouseClick(find<QPushButton>(QStringLiteral("action_9")), Qt::LeftButton);
            sheet = ModalSheet::top(m_window.get());
        }
        QVERIFY(sheet);
        auto *zone = sheet->findChild<UpgradeDropZone *>(QStringLiteral("upgradeDropZone"));
        auto *upload = sheet->findChild<QPushButton *>(QStringLiteral("uploadFile"));
        auto *reason = sheet->findChild<QLabel *>(QStringLiteral("upgradeFileRefusal"));
        auto *upgrade = sheet->findChild<QPushButton *>(QStringLiteral("upgradeButton"));
        QVERIFY(zone && upload && reason && upgrade);
        LoadingOverlay *overlay = LoadingOverlay::instance();
        QTRY_VERIFY(upload->isVisible());
        QVERIFY(!reason->isVisible());

        // A named pipe with an accepted extension gets past the name check. Opening a pipe for
        // reading normally blocks until a writer appears, and there is none here, so a reader that
        // did not look at the file type first could hang.
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.tfw"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The files are created while this table is initialised. Both names end in .tfw, so the
        // refusal depends on what the file is and not on what it is called.
        const struct
        {
            QString path;
            QString reason;
        } refused[] = {
            {writeFile(QStringLiteral("empty.tfw"), {}), QStringLiteral("The firmware file is empty")},
            {fifo, QStringLiteral("The firmware file is not a regular file")},
        };
        for (const auto &file : refused) {
            drop(zone, {file.path});
            // The two expected reasons differ, so in the second round the text left from the first
            // cannot satisfy this wait.
            QTRY_COMPARE(reason->text(), file.reason);
            QVERIFY(reason->isVisible());
            QVERIFY(upload->isVisible());
            QVERIFY(!upgrade->isEnabled());
            QVERIFY(overlay->content() != LoadingOverlay::Content::Success);
            // The overlay must let go before the next drop, or that file would arrive while the
            // previous one is still being handled.
            QTRY_VERIFY_WITH_TIMEOUT(!overlay->catchesInput(), 5000);
        }
        drop(zone, {writeFile(QStringLiteral("good.tfw"), firmware(1300))});
        QTRY_VERIFY(sheet->findChild<QLabel *>(QStringLiteral("upgradeFileName"))->isVisible());
        QVERIFY(!reason->isVisible());
        QVERIFY(upgrade->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->catchesInput(), 5000);
    }

private:
    template<typename T>
    T *find(const QString &name) const
    {
        // Searches the whole window, dialogs and sheets that are its children included, and gives
        // null when nothing of that type and name exists yet. Inside a QTRY_VERIFY the lookup is
        // therefore repeated until the widget appears.
        return m_window->findChild<T *>(name);
    }

    PcHomePage *fleetPage() const { return m_window->findChild<PcHomePage *>(); }

    // Returns the full path, or an empty string if the file could not be opened or fully written.
    // The QFile closes when the function ends, so the data is flushed before a caller uses the
    // path. Empty content counts as written, since 0 bytes were asked for and 0 written.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Selects every row through the check column; the addresses in the order of selection.
    QStringList selectAllMiners()
    {
        PcHomeController *controller = fleetPage()->controller();
        // Clicking before the rows are present would miss some of them. A timeout gives an empty
        // list, which the caller's size check reports.
        if (!QTest::qWaitFor([&] { return fleetPage()->grid()->sortModel()->rowCount() == m_farm.size(); }))
            return {};
        QHeaderView *checks = fleetPage()->grid()->frozenView()->verticalHeader();
        for (int row = 0; row < m_farm.size(); ++row) {
            QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                              QPoint(checks->width() / 2, checks->sectionViewportPosition(row) + checks->sectionSize(row) / 2));
        }
        // The sorted copies compare the two lists regardless of order, because the grid may show
        // the miners in another order than the farm. The unsorted list is returned, since its
        // order is what the sheet displays.
        const QStringList addresses = controller->multipleMap().addresses();
        QStringList sorted = addresses;
        sorted.sort();
        QStringList expected = m_farm.addresses();
        expected.sort();
        if (sorted != expected)
            return {};
        return addresses;
    }

    // Imitates a drag of local files from outside: the enter event first, then the drop, both at
    // the centre of the zone. sendEvent delivers before it returns, so the mime data can live on
    // the stack. The order of the paths is kept, which matters when several files are dropped.
    static void drop(QWidget *zone, const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        mime.setUrls(urls);
        const QPoint centre = zone->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &enter);
        QDropEvent dropped(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &dropped);
    }

    // Waits for the file dialog, checks that its filter offers both firmware extensions, and
    // accepts the path. A path outside the filter can be selected this way too, which is how the
    // wrong extension gets through the dialog to the sheet.
    void pickInDialog(const QString &path)
    {
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<QFileDialog *>()) && dialog->isVisible());
        QVERIFY(dialog->nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("*.tfw *.bmu")));
        dialog->selectFile(path);
        // accept() is virtual, so the call through the base class still runs the file dialog's own
        // version.
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own is protected
    }

    // Checks the alert's text, confirms it and waits until the box is gone. Two alerts with the
    // same message follow one another in the test, so a box left over from the first could
    // otherwise be taken for the second.
    void closeAlert(const QString &message)
    {
        QMessageBox *alert = nullptr;
        QTRY_VERIFY((alert = m_window->findChild<QMessageBox *>(QStringLiteral("fleetAlert"))) && alert->isVisible());
        QCOMPARE(alert->informativeText(), message);
        QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("alertOk")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("fleetAlert")));
    }

    // Members are destroyed in reverse order, so the directory with the firmware files outlives
    // the window that reads them.
    QTemporaryDir m_dir;
    FakeFarm m_farm;
    FakeUpgradeWeb m_v410{FakeUpgradeWeb::Kind::V410};
    FakeUpgradeWeb m_antminer{FakeUpgradeWeb::Kind::Antminer};
    std::unique_ptr<MainWindow> m_window;
};

QTEST_MAIN(TestUpgradeSheet)
#include "TestUpgradeSheet.moc"
