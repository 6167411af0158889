/*
 * Checks the modal sheet: its form and place for a window size, what closes it and what does not,
 * how it stacks with the loading overlay and dialogs, and whether its title and action bar fit.
 * Most tests open a window, put a sheet on it through openSheet() and wait until settled() before
 * they measure or click, since the panel is still moving until then. The sheet's callbacks only
 * add to a Counters object, apart from the owner's close, which also closes the top sheet.
 * Placement is checked as plain arithmetic on SheetBounds, without a window.
 */
#include "ShellFixture.h"

#include "core/i18n/Translator.h"
#include "ui/app/AppRoot.h"
#include "ui/dialog/AdminAccountDialog.h"
#include "ui/loading/Loading.h"
#include "ui/loading/LoadingOverlay.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/ModalSheetTitle.h"
#include "ui/sheet/SheetBounds.h"
#include "ui/sheet/SheetPage.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The height is fixed so that the content's size, and not the layout, decides how tall the sheet
// wants to be. The widget has no parent yet; the page it is handed to takes it over.
QWidget *bodyOfHeight(int height)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("testBody"));
    body->setFixedHeight(height);
    return body;
}

// Tells how often each of the sheet's callbacks ran. The callbacks hold it by reference, so it
// must still exist whenever one of them can run.
struct Counters
{
    int closed = 0;
    int barrierTaps = 0;
    int drags = 0;
};

// Opens a sheet whose barrier and drag callbacks count and do nothing else, so a sheet that goes
// away after a tap or drag did so on its own. With ownerClose false the page gets an empty close
// callback, which leaves the close button to its default.
ModalSheet *openSheet(QWidget *window, Counters &counters, SheetBounds bounds = {}, int bodyHeight = 120,
                      bool ownerClose = true)
{
    ModalSheet::Options options;
    options.bounds = bounds;
    options.onBarrierTap = [&counters]() { ++counters.barrierTaps; };
    options.onDismissDrag = [&counters]() { ++counters.drags; };
    std::function<void()> onClosed;
    if (ownerClose) {
        onClosed = [&counters, window]() {
            ++counters.closed;
            // The close button does not close the sheet when an owner's callback is set; the
            // callback has to do it.
            ModalSheet::closeTop(window);
        };
    }
    // The builder refers to this function's own variables, so it must have run by the time show()
    // returns.
    return ModalSheet::show(
        window,
        [&]() -> QWidget * {
            return new SheetPage({QStringLiteral(u"指令"), onClosed, bodyOfHeight(bodyHeight), nullptr, true});
        },
        options);
}

// The sheet has finished its opening transition.
bool settled(ModalSheet *sheet)
{
    return sheet->panel()->geometry() == sheet->panelTargetGeometry();
}

} // namespace

class TestModalSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ShellFixture::prepareProcess("TestModalSheet"); }

    void formFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("form");
        // 767 is the last width with a bottom sheet, 768 the first with a dialog.
        QTest::newRow("767 bottom sheet") << 767 << int(ModalType::bottomSheet);
        QTest::newRow("768 dialog") << 768 << int(ModalType::dialog);
    }

    void formFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, form);
        auto window = ShellFixture::openWindow(width, 900);
        QVERIFY(window);
        Counters counters;
        ModalSheet *sheet = openSheet(window.get(), counters);

        QCOMPARE(int(sheet->modalType()), form);
        // The form is known at once, the geometry only after the opening transition.
        QTRY_VERIFY(settled(sheet));
        const QRect panel = sheet->panel()->geometry();
        if (form == int(ModalType::bottomSheet)) {
            QCOMPARE(panel.width(), window->centralWidget()->width());
            // QRect::bottom() is the last row inside the rectangle, so a panel touching the lower
            // edge of an area 900 high ends at 899.
            QCOMPARE(panel.bottom(), window->centralWidget()->height() - 1);
        } else {
            QCOMPARE(panel.center().x(), window->centralWidget()->rect().center().x());
            QVERIFY(panel.width() < width);
        }
    }

    void resizingAcrossTheLineSwitchesAnOpenSheet()
    {
        auto window = ShellFixture::openWindow(1000, 900);
        QVERIFY(window);
        Counters counters;
        ModalSheet *sheet = openSheet(window.get(), counters);
        QCOMPARE(sheet->modalType(), ModalType::dialog);

        // One open sheet changes its form both ways: 700 is below the line of 768, 900 above it.
        // The full width of 700 shows that the panel was laid out again and not merely relabelled.
        window->resize(700, 900);
        QTRY_COMPARE(sheet->modalType(), ModalType::bottomSheet);
        QTRY_COMPARE(sheet->panel()->width(), 700);

        window->resize(900, 900);
        QTRY_COMPARE(sheet->modalType(), ModalType::dialog);
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<double>("minShare");
        QTest::addColumn<double>("maxShare");
        QTest::addColumn<int>("content");
        QTest::addColumn<QRect>("expected");

        const int dialog = int(ModalType::dialog);
        const int bottom = int(ModalType::bottomSheet);
        // A dialog takes two fifths of the window's width, kept between the two width bounds, and
        // is centred. Here 1400 * 2 / 5 = 560, x = (1400 - 560) / 2 = 420 and y = (1000 - 300) / 2
        // = 350.
        QTest::newRow("1400 wide: two fifths, 560") << QSize(1400, 1000) << dialog << 400 << 560 << 0.0 << 0.85 << 300
                                                    << QRect(420, 350, 560, 300);
        QTest::newRow("1200 wide: two fifths, 480") << QSize(1200, 1000) << dialog << 400 << 560 << 0.0 << 0.85 << 300
                                                    << QRect(360, 350, 480, 300);
        // Two fifths of 900 would be 360, so the lower bound of 400 applies and x = (900 - 400) /
        // 2 = 250.
        QTest::newRow("900 wide: at least 400") << QSize(900, 1000) << dialog << 400 << 560 << 0.0 << 0.85 << 300
                                                << QRect(250, 350, 400, 300);
        // Two fifths of 2000 would be 800; with both bounds at 700 the width is 700 whatever the
        // window.
        QTest::newRow("equal bounds fix the width") << QSize(2000, 1000) << dialog << 700 << 700 << 0.0 << 0.9 << 300
                                                    << QRect(650, 350, 700, 300);
        // The shares are parts of the window's height: 0.9 of 1000 raises the content's 50 to 900,
        // which leaves 50 above and below.
        QTest::newRow("minimum height 0.9 with little content")
            << QSize(1400, 1000) << dialog << 700 << 700 << 0.9 << 0.9 << 50 << QRect(350, 50, 700, 900);
        // 0.85 of 1000 caps the content's 5000 at 850, so y = (1000 - 850) / 2 = 75.
        QTest::newRow("tall content stops at the maximum")
            << QSize(1400, 1000) << dialog << 400 << 560 << 0.0 << 0.85 << 5000 << QRect(420, 75, 560, 850);
        // The width bounds do not apply to this form: the panel is 700 wide despite the maximum of
        // 560. Its top is 1000 - 300 = 700.
        QTest::newRow("bottom sheet: full width at the bottom")
            << QSize(700, 1000) << bottom << 400 << 560 << 0.0 << 0.9 << 300 << QRect(0, 700, 700, 300);
    }

    void placement()
    {
        QFETCH(QSize, window);
        QFETCH(int, form);
        QFETCH(int, minWidth);
        QFETCH(int, maxWidth);
        QFETCH(double, minShare);
        QFETCH(double, maxShare);
        QFETCH(int, content);
        QFETCH(QRect, expected);
        const SheetBounds bounds{minWidth, maxWidth, minShare, maxShare};
        QCOMPARE(bounds.place(window, ModalType(form), content), expected);
    }

    void aTapOutsideEscapeAndTheBarrierLeaveTheSheetOpen()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        bool pageBeneathClicked = false;
        // The fleet page's place, where a click would land without the barrier.
        QWidget *fleetPage = window->findChild<QWidget *>(QStringLiteral("fleetPage"));
        QVERIFY(fleetPage);
        auto *beneath = new QPushButton(QStringLiteral("beneath"), fleetPage);
        // The page's top left corner lies clear of the centred dialog, so a click there meets the
        // barrier and not the panel.
        beneath->setGeometry(0, 0, 200, 200);
        beneath->show();
        connect(beneath, &QPushButton::clicked, this, [&]() { pageBeneathClicked = true; });

        Counters counters;
        QPointer<ModalSheet> sheet = openSheet(window.get(), counters);
        QTRY_VERIFY(settled(sheet));

        const QPoint outside = beneath->mapTo(window.get(), QPoint(20, 20));
        // Sent to the native window so that Qt finds the topmost widget itself. A click sent
        // straight to the button would go past the barrier.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, outside);
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);

        // The pointer turns null if the sheet is deleted, so this also catches a sheet that went
        // away. The single barrier tap below comes from the mouse click; Escape must not add a
        // second.
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(counters.barrierTaps, 1); // the opener's action ran, and it does nothing
        QVERIFY(!pageBeneathClicked);
        QCOMPARE(counters.closed, 0);
    }

    void closeButtonRunsTheOwnersClose()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        Counters counters;
        QPointer<ModalSheet> sheet = openSheet(window.get(), counters);
        QTRY_VERIFY(settled(sheet));
        auto *close = sheet->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton"));
        QVERIFY(close);
        QCOMPARE(close->size(), QSize(40, 40));

        QTest::mouseClick(close, Qt::LeftButton);
        // The owner's callback runs within the click, while the sheet object is deleted later,
        // hence the wait below.
        QCOMPARE(counters.closed, 1);
        QTRY_VERIFY(!sheet);
        QVERIFY(!ModalSheet::top(window.get()));
    }

    void closeButtonWithoutOwnerClosesTheTopSheet()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        Counters counters;
        QPointer<ModalSheet> lower = openSheet(window.get(), counters);
        // The upper sheet has no owner's close, so its button falls back to closing the sheet on
        // top. The lower one must survive that and become the top again.
        QPointer<ModalSheet> upper = openSheet(window.get(), counters, {}, 120, false);
        QCOMPARE(ModalSheet::top(window.get()), upper.data());

        QTest::mouseClick(upper->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton")), Qt::LeftButton);
        QTRY_VERIFY(!upper);
        QVERIFY(lower);
        QCOMPARE(ModalSheet::top(window.get()), lower.data());
    }

    void dismissingDragRunsTheDragActionAndSettlesBack()
    {
        auto window = ShellFixture::openWindow(700, 900);
        QVERIFY(window);
        Counters counters;
        QPointer<ModalSheet> sheet = openSheet(window.get(), counters, {}, 300);
        QCOMPARE(sheet->modalType(), ModalType::bottomSheet);
        QTRY_VERIFY(settled(sheet));
        const QRect open = sheet->panel()->geometry();

        // Down by more than half the sheet's height, slowly.
        QWidget *panel = sheet->panel();
        // Near the panel's top edge, 10 px down and in the middle of its width.
        const QPoint grip(panel->width() / 2, 10);
        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, grip);
        // Ten steps of a sixteenth of the height make 10/16, or 0.625, which is past the half. A
        // sheet 320 high is dragged by 20 px a step, 200 in all. The 30 ms before each move keep
        // the drag slow, so that distance and not speed decides.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(panel, grip + QPoint(0, step * open.height() / 16), 30);
        // Released where the last move ended, so the release adds no distance of its own.
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 10 * open.height() / 16), 30);

        QCOMPARE(counters.drags, 1);
        // The drag action only counts, so the sheet stays open and must be back at exactly the
        // place it had before.
        QVERIFY(sheet);
        QCOMPARE(sheet->panel()->geometry(), open);
    }

    void loadingOverlayStaysAboveEverySheet()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        Counters counters;
        // The overlay is shown before the sheet opens, the order in which a newly added sheet
        // would otherwise come to lie above it.
        Loading::show();
        ModalSheet *sheet = openSheet(window.get(), counters);
        QCOMPARE(sheet->parentWidget(), window->root());
        // Qt stacks sibling widgets in the order of the children list, so the last child is the
        // one on top.
        QCOMPARE(window->root()->children().last(), window->root()->loadingOverlay());
        Loading::dismiss(0);
        QTRY_COMPARE(window->root()->loadingOverlay()->content(), LoadingOverlay::Content::None);
    }

    // What lies beneath a sheet takes no input, but a dialog it opened before the sheet is a
    // window above both and can still be answered.
    void aDialogOpenBeneathTheSheetStaysUsable()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        auto *page = new QWidget(window->root());
        page->show();
        // The page is the box's parent, so disabling the page could take the box with it; that is
        // what this test rules out.
        auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("alert"), QStringLiteral("text"), QMessageBox::Ok, page);
        box->setAttribute(Qt::WA_DeleteOnClose);
        const QPointer<QMessageBox> alive(box);
        // open() returns at once, whereas exec() would hold the test here until the box is
        // answered.
        box->open();
        Counters counters;
        ModalSheet *sheet = openSheet(window.get(), counters);
        // An open sheet disables the page beneath it, and close() enables it again without waiting
        // for the sheet's deletion.
        QVERIFY(!page->isEnabled());
        QVERIFY(box->isEnabled());
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        // The box deletes itself on closing, so a null pointer proves that the click on Ok was
        // accepted.
        QTRY_VERIFY(!alive);
        sheet->close();
        QVERIFY(page->isEnabled());
    }

    void sheetClosesWhenItsOwnerGoes()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        auto *owner = new QObject;
        ModalSheet::Options options;
        options.owner = owner;
        // The empty builder gives a sheet without a page, which is enough here because only the
        // owner's lifetime matters.
        QPointer<ModalSheet> sheet = ModalSheet::show(window.get(), {}, options);
        QVERIFY(sheet && sheet->isVisible());
        delete owner;
        // The sheet stops being the top one as soon as its owner is destroyed; its own deletion
        // follows through the event loop.
        QVERIFY(!ModalSheet::top(window.get()));
        QTRY_VERIFY(!sheet);
    }

    // A body shorter than the scrolling area's own minimum (an empty list) must not take
    // the room of a tall action bar.
    void aShortBodyLeavesTheActionBarWhole()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        // Made without a parent and handed to the page below, which places it in the action bar.
        auto *actions = new QWidget;
        auto *rows = new QVBoxLayout(actions);
        rows->addWidget(new QLabel(QStringLiteral("first row"), actions));
        auto *save = new QPushButton(QStringLiteral("Save"), actions);
        rows->addWidget(save);
        ModalSheet *sheet = ModalSheet::show(
            window.get(),
            [actions]() -> QWidget * { return new SheetPage({QStringLiteral(u"指令"), {}, bodyOfHeight(0), actions, true}); },
            {});
        QTRY_VERIFY(settled(sheet));
        auto *bar = sheet->findChild<QWidget *>(QStringLiteral("sheetActionBar"));
        QVERIFY(bar);
        // A bar lower than its size hint has been squeezed by the body. The button is checked
        // separately, because it could be cut off or pressed flat inside a bar of the right
        // height.
        QVERIFY(bar->height() >= bar->sizeHint().height());
        const QRect shown(save->mapTo(sheet->panel(), QPoint(0, 0)), save->size());
        QVERIFY(sheet->panel()->rect().contains(shown));
        QVERIFY(save->height() >= save->sizeHint().height());
    }

    // The administrator-account dialog's long title is drawn whole at the dialog's own size,
    // on as many lines as it needs, in both languages.
    void longTitleIsDrawnWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << "en" << "Miner administrator account";
        QTest::newRow("Chinese") << "zh" << QStringLiteral(u"矿机管理员账户");
    }

    void longTitleIsDrawnWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        // Set before the window and the dialog are built, so that the title comes up in the row's
        // language. The last line of the test returns to English for the tests after it.
        Translator::instance().setLanguage(language);
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        AdminAccountDialog::open(window.get(), [](std::optional<AdminAccount>) {});
        ModalSheet *sheet = nullptr;
        // The condition is evaluated again until it holds and stores the sheet as it goes. The
        // null check comes first, so settled() is not asked about a sheet that does not exist yet.
        QTRY_VERIFY((sheet = ModalSheet::top(window.get())) && settled(sheet));
        auto *label = sheet->findChild<ModalSheetTitle *>();
        QVERIFY(label);
        QCOMPARE(label->text(), title);
        const QRect room = label->contentsRect();
        // Measures the title wrapped at the label's width. With more lines than fit, the rectangle
        // grows taller than the room, and a word wider than the label makes it wider, so
        // contains() fails in both cases.
        const QRect needed = QFontMetrics(label->font()).boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, title);
        QVERIFY2(room.contains(needed), qPrintable(QStringLiteral("%1 px by %2 px in %3 px by %4 px")
                                                       .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height())));
        // And the label itself stands whole on the sheet.
        const QRect shown(label->mapTo(sheet->panel(), QPoint(0, 0)), label->size());
        QVERIFY(sheet->panel()->rect().contains(shown));
        Translator::instance().setLanguage(QStringLiteral("en"));
    }

    void titleIsPlainText()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        // The page has neither a body nor an action bar, so the title stands alone.
        ModalSheet *sheet = ModalSheet::show(
            window.get(),
            []() -> QWidget * { return new SheetPage({QStringLiteral("<b>name</b>"), {}, nullptr, nullptr, true}); },
            {});
        auto *title = sheet->findChild<ModalSheetTitle *>();
        QVERIFY(title);
        // With rich or automatic text the tags would be taken as markup and "name" drawn in bold.
        // As plain text a title is shown character by character, whatever it contains.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->text(), QStringLiteral("<b>name</b>"));
    }
};

QTEST_MAIN(TestModalSheet)
#include "TestModalSheet.moc"
