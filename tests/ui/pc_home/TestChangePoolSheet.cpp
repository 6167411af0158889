/*
 * Changes the mining pools of simulated miners through the window and reads the farm's journals to
 * see which commands arrived, or that none did. The four cases share one window, one farm and the
 * stored settings, and they build on each other in the order they are declared. The first stores
 * the preset and the account, the second replaces the account, the third damages the stored preset
 * password and the fourth deletes the presets. Each leaves no sheet open, because the next one
 * takes the topmost sheet to be its own. The ticked rows may carry over, so the later cases tick
 * only when the selection is empty.
 */
#include "ui/ShellFixture.h"
#include "fleet/PoolPreset.h"
#include "ui/pc_home/FleetWindowFixture.h"
#include "fleet/DamagedSecret.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/model/MachineLogModel.h"
#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetSnackBar.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <memory>

namespace {

// A loopback address, so the simulated miners are reached without leaving the machine.
const QString kBase = QStringLiteral("127.118.0.1");

} // namespace

// The pool change on the real window, over simulated miners: the sheet opened from the
// selection bar, a preset chosen, Save, the confirmation, the account asked once, the busy
// sheet and the result message; with no preset, the way to the pool settings.
class TestChangePoolSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestChangePoolSheet");
        // Indexes 0 and 1 are the two Tarsio miners and index 2 is the Antminer. The records below
        // and the journal checks of the cases rely on this split.
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        QVERIFY((m_window = FleetWindowFixture::launch()));
        QVERIFY(PlaceService::to()->changeThreadDelay(0.01));

        QVERIFY(FleetWindowFixture::seedRecords(m_farm, fleetPage(), [](int i, MachineLogModel &record) {
            // The type in the record has to agree with the kind of miner the farm runs at the same
            // index, or the change would address it as the wrong kind.
            record.machineType = i < 2 ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
            record.cpu = QStringLiteral("H6");
        }));
    }

    void cleanupTestCase()
    {
        // The window is destroyed before the workers are waited for, and the farm stops last, so
        // that no worker loses its miner in the middle of a command.
        m_window.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        m_farm.stop();
    }

    // Follows one change from the preset to the miners. It also leaves two things behind for the
    // later cases: the stored preset "Farm pool" and the administrator account typed here.
    void saveChangesThePoolsOfTheSelectedMiners()
    {
        const PoolModel pool = poolPreset(QStringLiteral("Farm pool"), QStringLiteral("rig"), QStringLiteral("x1"));
        // The preset has to be stored before the sheet opens, since the sheet is expected to show
        // a card for it.
        QVERIFY(PlaceService::to()->addPool(pool).isOk());
        selectAllMiners();

        QTest::mouseClick(find<QPushButton>(QStringLiteral("action_7")), Qt::LeftButton);
        ModalSheet *sheet = ModalSheet::top(m_window.get());
        QVERIFY(sheet && sheet->page()->findChild<QWidget *>(QStringLiteral("change_pool_sheet_page")));
        auto *save = sheet->findChild<QPushButton *>(QStringLiteral("changePoolSave"));
        QCOMPARE(save->text(), QStringLiteral("Save"));
        QWidget *card = sheet->findChild<QWidget *>(QStringLiteral("poolCard"));
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("poolName"))->text(), QStringLiteral("Farm pool"));
        // Nothing is chosen in advance the first time, so the click below is what selects the
        // preset.
        QVERIFY(!card->property("chosen").toBool());
        QTest::mouseClick(card, Qt::LeftButton);
        // The card is looked up again on each poll, so the check holds whether the click changes
        // the card or puts a new one in its place.
        QTRY_VERIFY((card = sheet->findChild<QWidget *>(QStringLiteral("poolCard"))) && card->property("chosen").toBool());
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("workType2")), Qt::LeftButton);

        QTest::mouseClick(save, Qt::LeftButton);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = m_window->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());
        QCOMPARE(box->informativeText(), QStringLiteral("After modifying the mining pool, the machine will automatically restart"));
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("confirmOk")), Qt::LeftButton);

        // Asked once for the administrator account, in a sheet of its own.
        ModalSheet *account = nullptr;
        // The pool sheet may still be the topmost one right after the confirmation, so the poll
        // goes on until the top sheet is one that contains the account dialog.
        QTRY_VERIFY((account = ModalSheet::top(m_window.get())) && account->findChild<QWidget *>(QStringLiteral("admin_account_dialog")));
        typeInto(account, QStringLiteral("adminUser"), QStringLiteral("root"));
        typeInto(account, QStringLiteral("adminPassword"), QStringLiteral("s3cret"));
        QTest::mouseClick(account->findChild<QPushButton *>(QStringLiteral("adminSave")), Qt::LeftButton);

        FleetSnackBar *snackBar = nullptr;
        // The result message waits for all three miners, and the default limit of the polling
        // macros would be short for that.
        QTRY_VERIFY_WITH_TIMEOUT((snackBar = m_window->findChild<FleetSnackBar *>(QStringLiteral("snackBar"))), 30000);
        QCOMPARE(snackBar->findChild<QLabel *>(QStringLiteral("snackBarText"))->text(), QStringLiteral("3 successful"));
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
        // The first command carries the account, then the pool's position 0, its URL, user and
        // password. This form is checked on miner 0, a Tarsio.
        QCOMPARE(m_farm.journal(0).first(),
                 QStringLiteral("ascset|0,setpool,root,s3cret,0,stratum+tcp://127.0.0.1:3331,rig,x1"));
        // Looks at the third pool, position 2, of every miner including the Antminer. A change
        // that had stopped after the first pool would pass the journal check above but fail here.
        for (int i = 0; i < m_farm.size(); ++i) {
            QCOMPARE(m_farm.state(i).pools.at(2).url, QStringLiteral("stratum+tcp://127.0.0.1:3333"));
            QCOMPARE(m_farm.state(i).pools.at(2).user, QStringLiteral("rig"));
        }
    }

    // A wrong account is corrected in the login credentials panel: the field starts from the
    // stored user name, the password is typed anew, and the next pool change carries the new
    // account without asking.
    void accountChangedInSettingsIsUsedByTheNextPoolChange()
    {
        auto *shell = m_window->findChild<PcNavigatorPage *>();
        QTest::mouseClick(find<QAbstractButton>(QStringLiteral("railDestination1")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PcSettingPage *>(shell->currentPage()));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("category6")), Qt::LeftButton);
        auto *panels = find<QStackedWidget>(QStringLiteral("panels"));
        // The category buttons and the panels are numbered alike: category6 leads to panel 6.
        QTRY_COMPARE(panels->currentIndex(), 6);
        QTableWidget *shown = panels->currentWidget()->findChild<QTableWidget *>(QStringLiteral("adminAccountTable"));
        QVERIFY(shown);
        QCOMPARE(shown->item(0, 0)->text(), QStringLiteral("root"));
        // The table may show that a password exists, but not its text.
        QVERIFY(!shown->item(0, 1)->text().contains(QStringLiteral("s3cret")));

        QTest::mouseClick(panels->currentWidget()->findChild<QPushButton *>(QStringLiteral("changeAdminAccount")),
                          Qt::LeftButton);
        ModalSheet *sheet = nullptr;
        // This sheet has another page name than the dialog that asked during the pool change, so
        // the two cannot be mistaken for each other.
        QTRY_VERIFY((sheet = ModalSheet::top(m_window.get()))
                    && sheet->findChild<QWidget *>(QStringLiteral("admin_account_sheet_page")));
        auto *user = sheet->findChild<SettingTextField *>(QStringLiteral("adminUser"))->findChild<QLineEdit *>(QStringLiteral("input"));
        auto *password = sheet->findChild<SettingTextField *>(QStringLiteral("adminPassword"))->findChild<QLineEdit *>(QStringLiteral("input"));
        // The user name is filled in from the store. The password is left empty and its input
        // masked, so the stored one is not shown here either.
        QCOMPARE(user->text(), QStringLiteral("root"));
        QCOMPARE(password->text(), QString());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // Typing goes in at the cursor, so the old name is selected first and the first key
        // replaces it. The password field is empty and needs no such step.
        user->selectAll();
        typeInto(sheet, QStringLiteral("adminUser"), QStringLiteral("admin2"));
        typeInto(sheet, QStringLiteral("adminPassword"), QStringLiteral("n3w-pass"));
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
        // The table is fetched anew because saving may rebuild the panel. The null test guards the
        // moment when there is none.
        QTRY_VERIFY((shown = panels->currentWidget()->findChild<QTableWidget *>(QStringLiteral("adminAccountTable")))
                    && shown->item(0, 0)->text() == QStringLiteral("admin2"));

        QTest::mouseClick(find<QAbstractButton>(QStringLiteral("railDestination0")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PcHomePage *>(shell->currentPage()));
        // Emptied so that the first entry and the number of entries below belong to this change
        // and not to the one before.
        m_farm.clearJournals();
        // The selection of the case before may still stand. Rows are ticked only from an empty
        // selection, because tickRows() clicks each box whatever its state.
        if (fleetPage()->controller()->multipleMap().isEmpty())
            selectAllMiners();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("action_7")), Qt::LeftButton);
        QTRY_VERIFY((sheet = ModalSheet::top(m_window.get())));
        QWidget *card = nullptr;
        QTRY_VERIFY((card = sheet->findChild<QWidget *>(QStringLiteral("poolCard"))) && card->isVisible());
        // The preset may still be chosen from the last time, and a second click is not needed
        // then.
        if (!card->property("chosen").toBool())
            QTest::mouseClick(card, Qt::LeftButton);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("changePoolSave")), Qt::LeftButton);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = m_window->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());
        // No account sheet is answered after this. Were one to open, the change would wait for it
        // and the journal check below would run into its time limit.
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("confirmOk")), Qt::LeftButton);

        // Waits on the journal of miner 1, which was emptied above, instead of on a result
        // message. Four entries mark its share of the change as complete; the sheet closing then
        // marks the end of the whole change, after which miner 0 can be read too.
        QTRY_VERIFY_WITH_TIMEOUT(m_farm.journal(1).size() == 4, 30000);
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
        // Only the two Tarsio miners are read, as their command spells out the account. The
        // comparison ends after the pool user, so the pool password is left open.
        for (int i = 0; i < 2; ++i)
            QVERIFY2(m_farm.journal(i).first().startsWith(
                         QStringLiteral("ascset|0,setpool,admin2,n3w-pass,0,stratum+tcp://127.0.0.1:3331,rig")),
                     qPrintable(m_farm.journal(i).first()));
    }

    // A preset whose stored password cannot be read is marked on its card, and its Save is
    // refused with the reason before anything is sent.
    void unreadablePasswordIsMarkedAndRefused()
    {
        // Takes the preset text as it is stored, damages the secret in it and writes it back. The
        // service still holds the good preset in memory at this point, so the damage counts only
        // after the settings are read again.
        HiCache &cache = HiCache::getInstance();
        QVERIFY(cache.setString(PrefKeys::poolSettingKey, damagedSecret(cache.rawText(PrefKeys::poolSettingKey))));
        // Read as on the next start.
        PlaceService::to()->initSetting();
        auto *shell = m_window->findChild<PcNavigatorPage *>();
        QTRY_VERIFY(qobject_cast<PcHomePage *>(shell->currentPage()));
        if (fleetPage()->controller()->multipleMap().isEmpty())
            selectAllMiners();
        m_farm.clearJournals();

        QTest::mouseClick(find<QPushButton>(QStringLiteral("action_7")), Qt::LeftButton);
        ModalSheet *sheet = nullptr;
        QWidget *card = nullptr;
        // Both pointers are set inside the condition, the sheet before the card that is searched
        // for in it, and the visibility is asked last.
        QTRY_VERIFY((sheet = ModalSheet::top(m_window.get())) && (card = sheet->findChild<QWidget *>(QStringLiteral("poolCard")))
                    && card->isVisible());
        QVERIFY(card->property("passwordUnreadable").toBool());
        // The password line is the last of the card's value labels, so the order of the labels
        // matters to this check.
        QCOMPARE(card->findChildren<QLabel *>(QStringLiteral("poolValue")).last()->text(), QStringLiteral("cannot be read"));
        if (!card->property("chosen").toBool())
            QTest::mouseClick(card, Qt::LeftButton);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("changePoolSave")), Qt::LeftButton);

        QMessageBox *box = nullptr;
        // The refusal arrives as an alert, under another object name than the confirmation.
        QTRY_VERIFY((box = find<QMessageBox>(QStringLiteral("fleetAlert"))) && box->isVisible());
        QCOMPARE(box->informativeText(), QStringLiteral("Nothing was sent: the password of the pool preset Farm pool could not be "
                                                        "read. Restore the key file, or enter the password again in Settings."));
        // With no confirmation dialog present, the refusal is known to come before the operator is
        // asked to confirm.
        QVERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("confirmDialog")));
        box->accept();
        // Closing the alert leaves the same sheet open, so another preset could still be chosen.
        QCOMPARE(ModalSheet::top(m_window.get()), sheet);
        // That nothing arrives cannot be polled for, so a fixed pause gives a command sent by
        // mistake time to show up in a journal.
        QTest::qWait(200);
        for (int i = 0; i < m_farm.size(); ++i)
            QVERIFY(m_farm.journal(i).isEmpty());
        // The refused change does not close the sheet, so it is closed by hand. The next case
        // would otherwise find it on top.
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton")), Qt::LeftButton);
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
    }

    // With no preset the sheet's button reads "Add Mining Pool" and leads to the pool settings.
    void withoutPresetTheButtonLeadsToThePoolSettings()
    {
        // Runs over a copy of the list, because each deletion changes the service's own list while
        // the loop is under way.
        for (const PoolModel &pool : QList<PoolModel>(PlaceService::to()->poolList()))
            QVERIFY(PlaceService::to()->delPool(pool).isOk());
        auto *shell = m_window->findChild<PcNavigatorPage *>();
        QTRY_VERIFY(qobject_cast<PcHomePage *>(shell->currentPage()));
        if (fleetPage()->controller()->multipleMap().isEmpty())
            selectAllMiners();

        QTest::mouseClick(find<QPushButton>(QStringLiteral("action_7")), Qt::LeftButton);
        ModalSheet *sheet = ModalSheet::top(m_window.get());
        QVERIFY(sheet);
        // This absence shows that the deletions above have reached the sheet.
        QVERIFY(!sheet->findChild<QWidget *>(QStringLiteral("poolCard")));
        // The button keeps its object name and changes only its text and what it does, so it is
        // found under the same name as in the cases that save.
        auto *add = sheet->findChild<QPushButton *>(QStringLiteral("changePoolSave"));
        QCOMPARE(add->text(), QStringLiteral("Add Mining Pool"));
        QTest::mouseClick(add, Qt::LeftButton);

        // Three effects follow from the one click: the sheet closes, the settings page replaces
        // the fleet page, and the panel at index 3, the pool settings, comes to the front.
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
        QTRY_VERIFY(qobject_cast<PcSettingPage *>(shell->currentPage()));
        QTRY_COMPARE(find<QStackedWidget>(QStringLiteral("panels"))->currentIndex(), 3);
        // A missing preset leads on to the settings and is not reported as an error.
        QVERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("fleetAlert")));
    }

private:
    // Returns the first match anywhere below the window, or null. Callers that use the result
    // unchecked count on the widget being there already.
    template<typename T>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    PcHomePage *fleetPage() const { return m_window->findChild<PcHomePage *>(); }

    // Expects to start with no row ticked. It waits until the grid shows the whole farm, ticks
    // every row, and requires the selection to hold as many miners as the farm has. The last wait
    // is for action_7, the button with which the cases open the pool sheet.
    void selectAllMiners()
    {
        PcHomeController *controller = fleetPage()->controller();
        QTRY_COMPARE(fleetPage()->grid()->sortModel()->rowCount(), m_farm.size());
        FleetWindowFixture::tickRows(fleetPage(), m_farm.size());
        QCOMPARE(controller->multipleMap().size(), qsizetype(m_farm.size()));
        QTRY_VERIFY(find<QPushButton>(QStringLiteral("action_7")) && find<QPushButton>(QStringLiteral("action_7"))->isVisible());
    }

    // Finds the line edit within the named field and sends the text key by key, as the operator
    // would. What is already in the field stays unless it was selected before the call.
    void typeInto(ModalSheet *sheet, const QString &field, const QString &text)
    {
        auto *input = sheet->findChild<SettingTextField *>(field)->findChild<QLineEdit *>(QStringLiteral("input"));
        QVERIFY(input);
        input->setFocus();
        QTest::keyClicks(input, text);
    }

    // Members are destroyed in reverse order, so the window goes before the farm it talks to even
    // if the clean-up has not run.
    FakeFarm m_farm;
    std::unique_ptr<MainWindow> m_window;
};

// Supplies main() with the application object and runs the private slots in the order of their
// declaration, which the cases above depend on.
QTEST_MAIN(TestChangePoolSheet)
#include "TestChangePoolSheet.moc"
