/*
 * Sends a typed command to three simulated miners, two of which reply while one stays silent. The
 * rows are ticked in a chosen order, the sheet opened from the selection bar lists the addresses
 * in that order, and the replies are read back as plain text. One page and one farm serve the
 * whole run, and the second opening of the sheet relies on the selection left by the first. The
 * page must be gone before the workers are ended and the services torn down.
 */
#include "ui/pc_home/PcHomePage.h"

#include "fleet/FleetTestServices.h"
#include "support/FakeFarm.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/worker/FanOut.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSelectionBar.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/sheet/ModalSheet.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

const QString kBase = QStringLiteral("127.69.0.1");

} // namespace

// The send-command sheet opened from the real fleet page, over simulated miners: the
// required command, the send-to line in selection order, the running bar and the replies.
class TestSendCommandSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Miner 1 never answers, so the send finishes only when the wait for it runs out. Short
        // timeouts keep that within the test's own limit.
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        Translator::instance().setLanguage(QStringLiteral("en"));
        QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 0, .base = kBase}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // The page is destroyed before the workers are ended, and the services go last, so nothing
        // that still runs loses what it depends on.
        m_page.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void sendShowsEachReplyUnderItsAddress()
    {
        // Miner 1 never answers; the others answer with texts that look like markup.
        for (const int i : {0, 2}) {
            FakeMinerBehaviour fixed;
            // Miner 0 replies "<b>reply 0</b>". If the sheet treated replies as HTML, the tags
            // would be missing from the plain text and the comparison near the end would fail.
            fixed.fixedReply = QStringLiteral("<b>reply %1</b>").arg(i);
            // Holds the replies back, so the check made right after the click finds the send still
            // running.
            fixed.delayMs = 200;
            m_farm.setBehaviour(i, fixed);
        }
        FakeMinerBehaviour silent;
        silent.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(1, silent);

        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i)
            records.append(FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i)));
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());

        m_page = std::make_unique<PcHomePage>();
        m_page->resize(1400, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        PcHomeController *controller = m_page->controller();
        // The grid fills after the page is shown. Ticking before all three rows are there would
        // miss miners.
        QTRY_COMPARE(controller->dataSource()->rows().size(), qsizetype(records.size()));

        // Tick miners 2, 0, 1 in that order.
        const int ip = static_cast<int>(controller->columnOrder().indexOf(QStringLiteral("ip")));
        FleetSortModel *model = m_page->grid()->sortModel();
        // The outer loop sets the order of the clicks. The inner one searches all rows again for
        // each miner, because a row's place in the sorted grid need not match the miner's index in
        // the farm.
        for (const int miner : {2, 0, 1}) {
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->index(row, ip).data().toString() == m_farm.address(miner))
                    clickCheckBox(row);
            }
        }
        // Confirms that each click landed on a check box before the order is relied on.
        QCOMPARE(controller->multipleMap().size(), qsizetype(3));
        auto *bar = m_page->findChild<FleetSelectionBar *>(QStringLiteral("selectionBar"));
        auto *open = bar->findChild<QPushButton *>(QStringLiteral("action_6"));
        QVERIFY(open);
        QTRY_VERIFY(open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);

        // Held in a QPointer so that the later close can be recognised by the sheet's destruction.
        QPointer<ModalSheet> sheet = ModalSheet::top(m_page.get());
        QVERIFY(sheet);
        // A plain pointer into the sheet, as are the children found below. None of them may be
        // used once the sheet has closed.
        QWidget *page = sheet->page();
        auto *command = page->findChild<QPlainTextEdit *>(QStringLiteral("commandField"));
        auto *sendTo = page->findChild<QPlainTextEdit *>(QStringLiteral("sendToField"));
        auto *send = page->findChild<QPushButton *>(QStringLiteral("sendButton"));
        auto *error = page->findChild<QLabel *>(QStringLiteral("commandError"));
        auto *progress = page->findChild<QProgressBar *>(QStringLiteral("sendCommandProgress"));
        auto *replies = page->findChild<QTextEdit *>(QStringLiteral("responseList"));
        // Tests every lookup together, before the first one is dereferenced.
        QVERIFY(command && sendTo && send && error && progress && replies);
        // The ticking order 2, 0, 1 must survive into the text, with " , " between the addresses.
        // Grid order or address order would fail here.
        QCOMPARE(sendTo->toPlainText(), QStringLiteral("Send To: ") + m_farm.address(2) + QStringLiteral(" , ")
                                            + m_farm.address(0) + QStringLiteral(" , ") + m_farm.address(1));
        QVERIFY(sendTo->isReadOnly());
        QCOMPARE(send->text(), QStringLiteral("Send"));

        // An empty command is refused under the field; nothing is sent.
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("This field is required"));
        // The bar is visible only during a send, so a hidden bar shows that the click started
        // none.
        QVERIFY(!progress->isVisible());

        // Typing alone must take the error away, before the button is pressed again.
        QTest::keyClicks(command, QStringLiteral("estats"));
        QVERIFY(!error->isVisible());
        QTest::mouseClick(send, Qt::LeftButton);
        // Checked without a retry: the bar has to appear while the click is handled. The next
        // check then waits for the send to end, including the silent miner.
        QVERIFY(progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 30000);

        // The journal must hold this one command and nothing else, which also proves that the
        // refused empty command never reached these miners.
        for (const int i : {0, 2})
            QCOMPARE(m_farm.journal(i), QStringList{QStringLiteral("estats")});
        const QStringList lines = replies->toPlainText().split(u'\n');
        // Three miners with two lines each, the address and then the reply.
        QCOMPARE(lines.size(), 6);
        for (const int i : {0, 1, 2}) {
            // Replies may come in any order, so each address is searched for. It has to stand at
            // index 0, 2 or 4, which also keeps the index of the line after it within the six
            // lines.
            const qsizetype at = lines.indexOf(m_farm.address(i));
            QVERIFY2(at >= 0 && at % 2 == 0, qPrintable(replies->toPlainText()));
            // The silent miner still gets an entry, with a fixed text in place of a reply.
            QCOMPARE(lines.at(at + 1), i == 1 ? QStringLiteral("No response") : QStringLiteral("<b>reply %1</b>").arg(i));
        }
        // Finishing a send leaves the same sheet open, so the replies can be read.
        QVERIFY(ModalSheet::top(m_page.get()) == sheet);

        // Closing and opening again: an empty command and no replies.
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton")), Qt::LeftButton);
        // Waits until the old sheet is destroyed, so the sheet found next can only be a new one.
        QTRY_VERIFY(sheet.isNull());
        // The miners are still ticked, so the bar and its button remain usable without selecting
        // again.
        QTest::mouseClick(open, Qt::LeftButton);
        sheet = ModalSheet::top(m_page.get());
        QVERIFY(sheet);
        // Looked up through the new sheet, because the earlier pointers belonged to the destroyed
        // one.
        QVERIFY(sheet->page()->findChild<QPlainTextEdit *>(QStringLiteral("commandField"))->toPlainText().isEmpty());
        QVERIFY(sheet->page()->findChild<QTextEdit *>(QStringLiteral("responseList"))->toPlainText().isEmpty());
    }

private:
    // The check boxes belong to the frozen view's vertical header, not to a grid column. The click
    // lands at half the header's width and at the middle of the row's section, measured from the
    // top of the viewport, so the row has to be on screen.
    void clickCheckBox(int row)
    {
        QHeaderView *checks = m_page->grid()->frozenView()->verticalHeader();
        QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                          QPoint(checks->width() / 2, checks->sectionViewportPosition(row) + checks->sectionSize(row) / 2));
    }

    FakeFarm m_farm;
    // Declared after the farm, so it would be destroyed before it even if cleanupTestCase had not
    // already reset it.
    std::unique_ptr<PcHomePage> m_page;
};

QTEST_MAIN(TestSendCommandSheet)
#include "TestSendCommandSheet.moc"
