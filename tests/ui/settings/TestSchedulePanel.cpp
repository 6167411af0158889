/*
 * Checks when a schedule may be added, how the form and its time picker turn input into a stored
 * schedule, and how labels follow the language. Adding passes two gates: auto scan must be on and
 * the current farm needs a fresh machine record, so tests that want the sheet call updateScanLoop
 * and storeFreshRecord before openSheet. The picker hands its time to the sheet, and saving the
 * sheet fills both the schedule list and the cron list. Tests that switch to Chinese go back to
 * English at the end.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "settings/SettingsTestServices.h"
#include "ui/app/AppRoot.h"
#include "ui/app/Navigator.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/SettingTextField.h"
#include "ui/settings/TimePickerDialog.h"
#include "ui/sheet/ModalSheet.h"

// The schedules panel and its time picker as an operator uses them: real widgets on the
// offscreen platform, the real farm service and database.
class TestSchedulePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data is not a test: it fills the rows for the test of the same name, which
    // then runs once per row with init and cleanup around each run.
    void addGuardRefuses_data();
    void addGuardRefuses();
    void weekdayChipsShowTheirWholeLabel_data();
    void weekdayChipsShowTheirWholeLabel();
    void addScheduleThroughThePanel();
    void countMessages_data();
    void countMessages();
    void timePickerModeLabelsFollowTheLanguage();

private:
    PlaceService *places() const { return ServiceRegistry::instance().find<PlaceService>(); }
    void openSchedules();
    void storeFreshRecord();
    ModalSheet *openSheet();
    TimePickerDialog *openPicker(ModalSheet *sheet);

    SettingsTestServices m_services;
    std::unique_ptr<AppRoot> m_root;
};

void TestSchedulePanel::initTestCase()
{
    Timeouts::shortenForTests();
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QCoreApplication::setApplicationName(QStringLiteral("schedule-panel"));
    QVERIFY(HiCache::preInit().isOk());
}

void TestSchedulePanel::init()
{
    QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::scheduleSettingKey, PrefKeys::i18nKey,
                              PrefKeys::enableLoopKey, PrefKeys::threadDelayIntervalKey}));
    // Set before the page is built, since the tests compare English texts. It also covers a test
    // that failed while in Chinese and returned before its own switch back.
    Translator::instance().setLanguage(QStringLiteral("en"));
    m_root = std::make_unique<AppRoot>();
    m_root->resize(1400, 900);
    m_root->navigator()->setInitialRoute(QStringLiteral("/pc_setting"), new PcSettingPage);
    m_root->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
}

void TestSchedulePanel::cleanup()
{
    m_root.reset();
    m_services.stop();
}

void TestSchedulePanel::openSchedules()
{
    QTest::mouseClick(m_root->findChild<QPushButton *>(QStringLiteral("category5")), Qt::LeftButton);
    QCOMPARE(m_root->findChild<QStackedWidget *>(QStringLiteral("panels"))->currentIndex(), 5);
}

void TestSchedulePanel::storeFreshRecord()
{
    // Satisfies the second gate for adding a schedule. The record must belong to the current farm
    // and carry the present time; without one the panel asks for a rescan instead of opening the
    // sheet.
    MachineLogModel record;
    record.placeId = places()->currentPlaceId();
    record.ip = QStringLiteral("127.127.0.1");
    record.dna = QStringLiteral("dna");
    record.updateAt = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(ServiceRegistry::instance().find<DbService>()->machineDao().saveBatchMachineLog({record}).isOk());
}

ModalSheet *TestSchedulePanel::openSheet()
{
    // Needs auto scan on and a fresh record. Otherwise the add button raises an alert, the wait
    // below runs out and the result is null.
    openSchedules();
    QTest::mouseClick(m_root->findChild<QPushButton *>(QStringLiteral("addSchedule")), Qt::LeftButton);
    ModalSheet *sheet = nullptr;
    // QTRY_VERIFY leaves by a plain return, which a function with a return value cannot contain,
    // so it sits in a void lambda. A time-out is recorded as a failure but does not stop the
    // caller, which therefore checks the pointer itself.
    [&] { QTRY_VERIFY((sheet = ModalSheet::top(m_root.get()))); }();
    return sheet;
}

TimePickerDialog *TestSchedulePanel::openPicker(ModalSheet *sheet)
{
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("pickTime")), Qt::LeftButton);
    TimePickerDialog *picker = nullptr;
    // Searched from the window, not from the sheet, and wrapped in a lambda for the same reason as
    // in openSheet.
    [&] { QTRY_VERIFY((picker = m_root->findChild<TimePickerDialog *>(QStringLiteral("timePicker")))); }();
    return picker;
}

void TestSchedulePanel::addGuardRefuses_data()
{
    QTest::addColumn<bool>("autoScan");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ok");
    // No test row stores a machine record, so with auto scan off both gates are shut. Getting the
    // auto scan message shows that this gate is checked first.
    QTest::newRow("auto scan off, Chinese") << false << QStringLiteral(u"请确保已开启自动扫描功能,否则无法设置该功能")
                                            << "zh" << QStringLiteral(u"提示") << QStringLiteral(u"确定");
    QTest::newRow("auto scan off") << false
                                   << "Please make sure that the auto scanning function is turned on" << "" << "" << "";
    // Auto scan is on here, so the missing record alone causes the refusal.
    QTest::newRow("no fresh record") << true
                                     << "Please rescan to get the latest status of the machine and then try to set up again" << ""
                                     << "" << "";
}

void TestSchedulePanel::addGuardRefuses()
{
    QFETCH(bool, autoScan);
    QFETCH(QString, message);
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, ok);
    if (!language.isEmpty())
        ConfigService::to()->onLocaleUpdate(language);
    // Set in both directions, so that the row does not depend on the setting's default.
    QVERIFY(places()->updateScanLoop(autoScan));
    openSchedules();
    QTest::mouseClick(m_root->findChild<QPushButton *>(QStringLiteral("addSchedule")), Qt::LeftButton);
    QMessageBox *alert = nullptr;
    QTRY_VERIFY((alert = m_root->findChild<QMessageBox *>(QStringLiteral("settingAlert"))));
    QCOMPARE(alert->informativeText(), message);
    // Rows that name no title or button text expect the English ones, "Tips" and "Ok".
    QCOMPARE(alert->windowTitle(), title.isEmpty() ? QStringLiteral("Tips") : title);
    QCOMPARE(alert->findChild<QPushButton *>(QStringLiteral("alertOk"))->text(), ok.isEmpty() ? QStringLiteral("Ok") : ok);
    // A refusal shows only the alert; the form must not open behind it.
    QVERIFY(!ModalSheet::top(m_root.get()));
    alert->close();
    ConfigService::to()->onLocaleUpdate(QStringLiteral("en"));
}

// Seven chips share the form's width: each day's label fits inside its chip, in both
// languages, at the sheet's own font.
void TestSchedulePanel::weekdayChipsShowTheirWholeLabel_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("English") << "en" << QStringList{"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
    QTest::newRow("Chinese") << "zh"
                             << QStringList{QStringLiteral(u"周一"), QStringLiteral(u"周二"), QStringLiteral(u"周三"), QStringLiteral(u"周四"),
                                            QStringLiteral(u"周五"), QStringLiteral(u"周六"), QStringLiteral(u"周日")};
}

void TestSchedulePanel::weekdayChipsShowTheirWholeLabel()
{
    QFETCH(QString, language);
    QFETCH(QStringList, labels);
    // Changed before the sheet opens, so the chips are built and laid out with this language's
    // labels.
    ConfigService::to()->onLocaleUpdate(language);
    QVERIFY(places()->updateScanLoop(true));
    storeFreshRecord();
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    // Chip names count from 1 for Monday to 7 for Sunday, while the label list counts from 0:
    // weekChip1 is compared with labels.at(0).
    for (int day = 1; day <= 7; ++day) {
        auto *chip = sheet->findChild<QPushButton *>(QStringLiteral("weekChip%1").arg(day));
        QVERIFY(chip);
        QCOMPARE(chip->text(), labels.at(day - 1));
        QStyleOptionButton option;
        // Copies the chip's size, state and font metrics into the option, so that the style
        // measures this chip and not a default button.
        option.initFrom(chip);
        option.text = chip->text();
        // The part of the button the style leaves for text, after its frame and margins. A label
        // needing 38 px where 34 are left fails with both numbers in the message, though the chip
        // itself is wider.
        const QRect room = chip->style()->subElementRect(QStyle::SE_PushButtonContents, &option, chip);
        const int needed = chip->fontMetrics().horizontalAdvance(chip->text());
        QVERIFY2(needed <= room.width(), qPrintable(QStringLiteral("%1: %2 px in %3 px").arg(chip->text()).arg(needed).arg(room.width())));
    }
    ConfigService::to()->onLocaleUpdate(QStringLiteral("en"));
}

void TestSchedulePanel::addScheduleThroughThePanel()
{
    QVERIFY(places()->updateScanLoop(true));
    storeFreshRecord();
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("selectedTime"))->text(), QStringLiteral("00:00"));

    // 08:05 typed in the picker's entry form.
    TimePickerDialog *picker = openPicker(sheet);
    QVERIFY(picker);
    // The picker starts from the time the sheet shows, here midnight.
    QCOMPARE(picker->time(), QTime(0, 0));
    QTest::mouseClick(picker->findChild<QToolButton *>(QStringLiteral("modeToggle")), Qt::LeftButton);
    QVERIFY(picker->isInputMode());
    // std::pair turns the literals into const char pointers, so both pairs have one type in spite
    // of their different lengths and can share the list.
    for (const auto &[name, text] : {std::pair{"hourInput", "08"}, std::pair{"minuteInput", "05"}}) {
        auto *input = picker->findChild<QLineEdit *>(QString::fromLatin1(name));
        // The new digits must replace what the field already shows, not be added to it.
        input->selectAll();
        QTest::keyClicks(input, QString::fromLatin1(text));
    }
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
    QTRY_COMPARE(sheet->findChild<QLabel *>(QStringLiteral("selectedTime"))->text(), QStringLiteral("08:05"));

    // Monday, Wednesday and Friday only; wake; 1.9 machines.
    for (const char *day : {"2", "4", "6", "7"})
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("weekChip") + QLatin1String(day)),
                          Qt::LeftButton);
    auto *action = sheet->findChild<QComboBox *>(QStringLiteral("action"));
    // Chosen by its data, "2", which is also what gets stored, so the test does not depend on the
    // order of the entries.
    action->setCurrentIndex(action->findData(QStringLiteral("2")));
    // A change made from code does not emit activated, so the signal is sent as a user's choice
    // would send it.
    emit action->activated(action->currentIndex());
    auto *count = sheet->findChild<SettingTextField *>(QStringLiteral("count"))->findChild<QLineEdit *>(QStringLiteral("input"));
    QTest::keyClicks(count, QStringLiteral("1.9"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);

    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    QCOMPARE(places()->scheduleList().size(), 1);
    const ScheduleModel stored = places()->scheduleList().first();
    // Cron order is minute, hour, day of month, month, weekday. 08:05 gives "5 8" without leading
    // zeros. The form starts with all seven days on, so clicking 2, 4, 6 and 7 turns those off and
    // leaves 1,3,5.
    QCOMPARE(stored.scheduleCode, QStringLiteral("5 8 * * 1,3,5"));
    QCOMPARE(stored.time, QStringLiteral("08:05"));
    // The fraction is dropped, not rounded: 1.9 is stored as 1.
    QCOMPARE(stored.count, 1);
    QCOMPARE(stored.action, QStringLiteral("2"));
    // A stored schedule has to come with its cron entry, or it would be listed but have no timing
    // behind it.
    QCOMPARE(places()->scheduleCronList().size(), 1);

    QTableWidget *table = nullptr;
    QTRY_VERIFY((table = m_root->findChild<QTableWidget *>(QStringLiteral("scheduleTable"))) && table->rowCount() == 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Wakeup"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("08:05"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Mon, Wed, Fri"));

    // Delete after confirmation.
    QTest::mouseClick(table->cellWidget(0, 4)->findChild<QToolButton *>(QStringLiteral("deleteSchedule")),
                      Qt::LeftButton);
    QMessageBox *confirm = nullptr;
    QTRY_VERIFY((confirm = m_root->findChild<QMessageBox *>(QStringLiteral("confirmDelete"))));
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
    QTRY_VERIFY(places()->scheduleList().isEmpty());
    // Checked without waiting: once the schedule is gone from the list, its cron entry must be
    // gone too.
    QVERIFY(places()->scheduleCronList().isEmpty());
}

void TestSchedulePanel::countMessages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "This field is required";
    QTest::newRow("not a number") << "abc" << "Please enter number";
    QTest::newRow("below one") << "0.5" << "Please be greater than 1";
    // Larger than a 32-bit int can hold, whose limit is 2147483647. Such a count is refused with
    // the same message as one that is too small.
    QTest::newRow("huge") << "99999999999" << "Please be greater than 1";
}

void TestSchedulePanel::countMessages()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QVERIFY(places()->updateScanLoop(true));
    storeFreshRecord();
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    auto *field = sheet->findChild<SettingTextField *>(QStringLiteral("count"));
    QTest::keyClicks(field->findChild<QLineEdit *>(QStringLiteral("input")), typed);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // Only the count is filled in, and the rest of the form keeps its defaults, so the message
    // comes from this field alone. It is expected right after the click.
    QCOMPARE(field->message(), message);
    QVERIFY(places()->scheduleList().isEmpty());
    // The sheet stays open, so that the operator can correct the count.
    QVERIFY(ModalSheet::top(m_root.get()));
}

void TestSchedulePanel::timePickerModeLabelsFollowTheLanguage()
{
    QVERIFY(places()->updateScanLoop(true));
    storeFreshRecord();
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    TimePickerDialog *picker = openPicker(sheet);
    QVERIFY(picker);
    auto *toggle = picker->findChild<QToolButton *>(QStringLiteral("modeToggle"));
    // The tooltip names the mode a click leads to, not the current one: while the dial shows, it
    // offers the input mode.
    QCOMPARE(toggle->toolTip(), QStringLiteral("Switch to input mode"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Switch to dial mode"));

    ConfigService::to()->onLocaleUpdate(QStringLiteral("zh"));
    // The picker is already open when the language changes, so its button must be relabelled in
    // place. The accessible name has to follow as well, since screen readers use it.
    QCOMPARE(toggle->toolTip(), QStringLiteral(u"切换到表盘模式"));
    QCOMPARE(toggle->accessibleName(), QStringLiteral(u"切换到表盘模式"));
    // Back to the dial, so the label offers the input mode again, now in Chinese.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->toolTip(), QStringLiteral(u"切换到输入模式"));

    // An invalid entry keeps the entry form and shows its message.
    QTest::mouseClick(toggle, Qt::LeftButton);
    auto *hour = picker->findChild<QLineEdit *>(QStringLiteral("hourInput"));
    // An empty hour makes the entry invalid while the minutes keep their value.
    hour->clear();
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
    QVERIFY(picker->isVisible());
    // Visibility is checked as well as the text, because a hidden label could already hold the
    // message.
    QVERIFY(picker->findChild<QLabel *>(QStringLiteral("timeError"))->isVisible());
    QCOMPARE(picker->findChild<QLabel *>(QStringLiteral("timeError"))->text(), QStringLiteral(u"时间无效"));
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    // Cancelling must leave the sheet's time as it was, even after a failed confirm.
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("selectedTime"))->text(), QStringLiteral("00:00"));
    ConfigService::to()->onLocaleUpdate(QStringLiteral("en"));
}

// Runs the private slots as tests. The generated moc file is included after the class because it
// refers to the full definition.
QTEST_MAIN(TestSchedulePanel)
#include "TestSchedulePanel.moc"
