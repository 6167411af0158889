/*
 * Presses the pager's buttons as an operator would and compares the visible strip with what the
 * pager reports through its callbacks. fields() builds the pager's settings with two callbacks
 * that append to a Reports object, press() clicks a button by name and numberedPages() reads the
 * strip back. The callbacks hold a reference, so each test declares its Reports before the pager
 * and the pager is destroyed first. Page indexes are zero-based, while button names and labels
 * count from 1.
 */
#include "ui/pc_home/CustomDataPager.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The numbered buttons on screen, left to right.
QStringList numberedPages(const CustomDataPager &pager)
{
    QList<QToolButton *> buttons;
    for (QToolButton *button : pager.findChildren<QToolButton *>()) {
        // The prefix leaves out the first, previous, next and last buttons. isVisibleTo() drops
        // numbered buttons that exist but are hidden.
        if (button->objectName().startsWith(QLatin1String("pagerPage")) && button->isVisibleTo(&pager))
            buttons.append(button);
    }
    // Child order need not match screen order, so the buttons are sorted by position.
    std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    QStringList texts;
    for (QToolButton *button : buttons)
        texts << button->text();
    return texts;
}

// Keeps every report in order of arrival, so a test can also detect a repeated or unwanted one.
struct Reports
{
    QList<int> pages;
    QList<std::optional<int>> sizes;
};

CustomDataPager::Fields fields(Reports &reports, double pageCount, qint64 total)
{
    // The values are matched by position, so they must stay in the order that Fields expects.
    return {nullptr, pageCount, total, {500, 1000, 2000},
            [&reports](std::optional<int> rows) { reports.sizes.append(rows); },
            [&reports](int index) { reports.pages.append(index); }, std::nullopt, std::nullopt};
}

// A failed QVERIFY2 leaves only this helper: the failure is recorded, but the calling test runs
// on. The enabled check matters because a click on a disabled button would do nothing and fail
// later with a less clear message.
void press(CustomDataPager &pager, const QString &name)
{
    auto *button = pager.findChild<QToolButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestCustomDataPager : public QObject
{
    Q_OBJECT

private slots:
    void stripAndTotal_data();
    void stripAndTotal();
    void navigationReportsZeroBasedPages();
    void pageSizeChoiceIsKeptAcrossRebuilds();
    void shrinkingCountPullsThePageBack();
};

void TestCustomDataPager::stripAndTotal_data()
{
    QTest::addColumn<double>("pageCount");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("totalText");

    QTest::newRow("no records") << 1.0 << qint64(0) << QStringList{} << QStringList{"1"} << "Total: 0";
    QTest::newRow("zero pages count as one") << 0.0 << qint64(0) << QStringList{} << QStringList{"1"} << "Total: 0";
    // 500 + 500 + 1 records need three pages. The count is handed in ready-made; the pager doesn't
    // work it out from the total.
    QTest::newRow("1001 records at 500") << 3.0 << qint64(1001) << QStringList{} << QStringList{"1", "2", "3"}
                                         << "Total: 1001";
    QTest::newRow("many pages: five shown") << 12.0 << qint64(6000) << QStringList{}
                                            << QStringList{"1", "2", "3", "4", "5"} << "Total: 6000";
    // Page 7 isn't among the first five buttons, so the presses move there in steps. The strip
    // ends with two pages on either side of 7.
    QTest::newRow("current page in the middle")
        << 12.0 << qint64(6000) << QStringList{"pagerPage4", "pagerPage6", "pagerPage7"}
        << QStringList{"5", "6", "7", "8", "9"} << "Total: 6000";
    // Centring on page 12 would ask for 10 to 14. The strip stops at the last page and still shows
    // five buttons.
    QTest::newRow("last page: window at the end") << 12.0 << qint64(6000) << QStringList{"pagerLast"}
                                                  << QStringList{"8", "9", "10", "11", "12"} << "Total: 6000";
}

void TestCustomDataPager::stripAndTotal()
{
    QFETCH(double, pageCount);
    QFETCH(qint64, total);
    QFETCH(QStringList, pressed);
    QFETCH(QStringList, pages);
    QFETCH(QString, totalText);

    Reports reports;
    CustomDataPager pager(fields(reports, pageCount, total));
    pager.resize(900, 48);
    pager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pager));
    for (const QString &name : std::as_const(pressed))
        press(pager, name);

    QCOMPARE(numberedPages(pager), pages);
    QCOMPARE(pager.findChild<QLabel *>(QStringLiteral("pagerTotal"))->text(), totalText);
    // Adds 1 to get from index to button name: after pagerLast with 12 pages, currentPage() is 11
    // and the checked button is pagerPage12.
    auto *current = pager.findChild<QToolButton *>(QStringLiteral("pagerPage") + QString::number(pager.currentPage() + 1));
    QVERIFY(current && current->isChecked());
}

void TestCustomDataPager::navigationReportsZeroBasedPages()
{
    Reports reports;
    CustomDataPager pager(fields(reports, 4, 2000));
    pager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pager));

    QVERIFY(!pager.findChild<QToolButton *>(QStringLiteral("pagerFirst"))->isEnabled());
    QVERIFY(!pager.findChild<QToolButton *>(QStringLiteral("pagerPrevious"))->isEnabled());
    // From index 0 the presses report 1 (next), 2 (page 3), 1 (previous), 3 (last of four) and 0
    // (first).
    press(pager, QStringLiteral("pagerNext"));
    press(pager, QStringLiteral("pagerPage3"));
    press(pager, QStringLiteral("pagerPrevious"));
    press(pager, QStringLiteral("pagerLast"));
    QVERIFY(!pager.findChild<QToolButton *>(QStringLiteral("pagerNext"))->isEnabled());
    press(pager, QStringLiteral("pagerFirst"));
    // The page already shown is not reported again.
    press(pager, QStringLiteral("pagerPage1"));

    QCOMPARE(reports.pages, (QList<int>{1, 2, 1, 3, 0}));
    QCOMPARE(pager.currentPage(), 0);
    QVERIFY(reports.sizes.isEmpty());
}

void TestCustomDataPager::pageSizeChoiceIsKeptAcrossRebuilds()
{
    Reports reports;
    CustomDataPager pager(fields(reports, 6, 3000));
    pager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pager));
    auto *dropDown = pager.findChild<QComboBox *>(QStringLiteral("pagerRowsPerPage"));
    QVERIFY(dropDown);
    QCOMPARE(dropDown->currentText(), QStringLiteral("500"));
    QCOMPARE(dropDown->count(), 3);
    QVERIFY(dropDown->maximumWidth() <= CustomDataPager::maxDropDownWidth);

    press(pager, QStringLiteral("pagerPage2"));
    // Choosing an entry as the operator does: open the list, move down, Enter.
    dropDown->setFocus();
    // One step down from 500 selects 1000, which must be reported exactly once.
    QTest::keyClick(dropDown, Qt::Key_Down);
    QCOMPARE(dropDown->currentText(), QStringLiteral("1000"));
    QCOMPARE(reports.sizes, (QList<std::optional<int>>{1000}));
    QCOMPARE(pager.rowsPerPage(), 1000);

    // The page rebuilds after the controller's "data_pager": new count, same choices.
    pager.setFields(fields(reports, 3, 3000));
    // The combo box found before setFields() is used again here, so the rebuild has to keep the
    // widget as well as its selection.
    QCOMPARE(dropDown->currentText(), QStringLiteral("1000"));
    QCOMPARE(pager.rowsPerPage(), 1000);
    QCOMPARE(pager.currentPage(), 1);
    QCOMPARE(numberedPages(pager), (QStringList{"1", "2", "3"}));
    // Applying new fields is not a choice by the operator, so neither list grows. The single page
    // entry is the earlier press on page 2.
    QCOMPARE(reports.sizes.size(), 1);
    QCOMPARE(reports.pages, (QList<int>{1}));
}

void TestCustomDataPager::shrinkingCountPullsThePageBack()
{
    Reports reports;
    CustomDataPager pager(fields(reports, 5, 2500));
    pager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pager));
    press(pager, QStringLiteral("pagerLast"));
    QCOMPARE(pager.currentPage(), 4);

    // Index 4 doesn't exist with two pages, so the pager falls back to the last valid index, 1,
    // and next is disabled there.
    pager.setFields(fields(reports, 2, 1000));
    QCOMPARE(pager.currentPage(), 1);
    QCOMPARE(numberedPages(pager), (QStringList{"1", "2"}));
    QVERIFY(!pager.findChild<QToolButton *>(QStringLiteral("pagerNext"))->isEnabled());
    QVERIFY(pager.findChild<QToolButton *>(QStringLiteral("pagerPage2"))->isChecked());
}

QTEST_MAIN(TestCustomDataPager)
#include "TestCustomDataPager.moc"
