#include "ui/pc_home/BusyAnimation.h"
#include "ui/pc_home/CommonCommandSheetPage.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

// The busy sheet: its moving picture and text, and no way for the operator to close it.
class TestCommonCommandSheet : public QObject
{
    Q_OBJECT

private slots:
    void showsPictureAndTextAndCannotBeDismissed()
    {
        QWidget window;
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        ModalSheet::Options options;
        options.bounds = {400, 560, 0, 0.9};
        const QPointer<ModalSheet> sheet = ModalSheet::show(&window, &CommonCommandSheetPage::build, options);
        QVERIFY(sheet);
        QWidget *page = sheet->page();

        QVERIFY(page->findChildren<QAbstractButton *>().isEmpty());
        auto *text = page->findChild<QLabel *>(QStringLiteral("busyText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral(u"Processing instructions…"));
        auto *picture = page->findChild<BusyAnimation *>();
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(240, 240));
        const int firstStep = picture->step();
        QTRY_VERIFY(picture->step() != firstStep);

        // Escape and a tap outside the sheet leave it open; only its operation closes it.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(50);
        QCOMPARE(ModalSheet::top(&window), sheet.data());
        QVERIFY(ModalSheet::closeTop(&window));
        QTRY_VERIFY(sheet.isNull());
    }
};

QTEST_MAIN(TestCommonCommandSheet)
#include "TestCommonCommandSheet.moc"
