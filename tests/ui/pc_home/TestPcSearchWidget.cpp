/*
 * Checks the search box as a two-way view of a text controller: typing changes the controller, and
 * changes to the controller show in the field. Enter and the search button hand the current text
 * to a callback, which here appends it to a list, so a test can count searches as well as read
 * them. The clear button is visible only while there is text, and using it must not start a
 * search. Each test builds its own box, while the translator is shared and is set back after each
 * test.
 */
#include "ui/pc_home/PcSearchWidget.h"

#include "core/i18n/Translator.h"
#include "fleet/TextFieldController.h"

#include <QApplication>
#include <QHoverEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A search widget together with the controller and callback it works on. The callback captures
// this and the widget keeps using the controller, so a Box has to stay where it was made.
struct Box
{
    // Declared before the widget, like the list below, so both exist when the widget is built and
    // outlive it on destruction.
    TextFieldController text;
    QStringList submitted;
    PcSearchWidget widget{{[this](const QString &t) { submitted.append(t); }, &text, QStringLiteral("Fuzzy IP or Multi-IP")}};

    // The children are found by object name. A renamed child gives null here, which the tests use
    // without a check.
    QLineEdit *field() const { return widget.findChild<QLineEdit *>(QStringLiteral("searchField")); }
    QToolButton *clear() const { return widget.findChild<QToolButton *>(QStringLiteral("searchClear")); }
    QPushButton *search() const { return widget.findChild<QPushButton *>(QStringLiteral("searchButton")); }
};

} // namespace

class TestPcSearchWidget : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and data row, even a failed one, so the switch to Chinese in
    // textsAndHover cannot leak into the next test.
    void cleanup() { Translator::instance().setLanguage(QStringLiteral("en")); }
    void submitWithEnterOrButton_data();
    void submitWithEnterOrButton();
    void clearEmptiesWithoutSearching();
    void followsTheControllersText();
    void textsAndHover();
};

void TestPcSearchWidget::submitWithEnterOrButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byButton");

    QTest::newRow("enter") << "10.0.0.7" << false;
    QTest::newRow("button") << "10.0.0.7,10.0.0.9" << true;
    QTest::newRow("markup stays text") << "<b>10.0</b>" << false;
    // An empty text is still submitted. The expected list holds one empty string, which is
    // different from an empty list.
    QTest::newRow("empty box by button") << "" << true;
}

void TestPcSearchWidget::submitWithEnterOrButton()
{
    QFETCH(QString, typed);
    QFETCH(bool, byButton);

    Box box;
    box.widget.resize(350, 40);
    box.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box.widget));
    // For the empty row this sends no keys, so the field stays as it was built.
    QTest::keyClicks(box.field(), typed);
    QCOMPARE(box.text.text(), typed);
    QCOMPARE(box.clear()->isVisible(), !typed.isEmpty());

    if (byButton)
        QTest::mouseClick(box.search(), Qt::LeftButton);
    else
        QTest::keyClick(box.field(), Qt::Key_Return);
    // Comparing the whole list also proves that one key press or click gives exactly one search.
    QCOMPARE(box.submitted, QStringList{typed});
    // The text stays in the box after the search.
    QCOMPARE(box.field()->text(), typed);
}

void TestPcSearchWidget::clearEmptiesWithoutSearching()
{
    Box box;
    box.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box.widget));
    QTest::keyClicks(box.field(), QStringLiteral("10.0.0"));
    QTRY_VERIFY(box.clear()->isVisible());

    // One click has to empty the field and the controller together and hide the cross, while the
    // list of submitted texts stays empty.
    QTest::mouseClick(box.clear(), Qt::LeftButton);
    QCOMPARE(box.field()->text(), QString());
    QCOMPARE(box.text.text(), QString());
    QVERIFY(!box.clear()->isVisible());
    QVERIFY(box.submitted.isEmpty());

    // Deleting the last character by hand hides the cross too.
    QTest::keyClicks(box.field(), QStringLiteral("1"));
    QVERIFY(box.clear()->isVisible());
    QTest::keyClick(box.field(), Qt::Key_Backspace);
    QVERIFY(!box.clear()->isVisible());
    QVERIFY(box.submitted.isEmpty());
}

void TestPcSearchWidget::followsTheControllersText()
{
    Box box;
    box.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box.widget));
    // The other direction: the text is set on the controller, and the field and the cross must
    // follow without any key press.
    box.text.setText(QStringLiteral("10.1.1.1"));
    QCOMPARE(box.field()->text(), QStringLiteral("10.1.1.1"));
    QVERIFY(box.clear()->isVisible());

    // A scan empties the box through the controller.
    box.text.clear();
    QCOMPARE(box.field()->text(), QString());
    QVERIFY(!box.clear()->isVisible());

    // A box made over a controller that already holds text shows it.
    box.text.setText(QStringLiteral("10.2"));
    // Shares the controller with the first widget and has an empty callback, which is fine because
    // nothing is submitted here. Being declared after the box, it is destroyed first, while the
    // controller still exists.
    PcSearchWidget second({{}, &box.text, QString()});
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.findChild<QLineEdit *>(QStringLiteral("searchField"))->text(), QStringLiteral("10.2"));
    QVERIFY(second.findChild<QToolButton *>(QStringLiteral("searchClear"))->isVisible());
}

void TestPcSearchWidget::textsAndHover()
{
    Box box;
    box.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box.widget));
    QCOMPARE(box.field()->placeholderText(), QStringLiteral("Fuzzy IP or Multi-IP"));
    QCOMPARE(box.search()->text(), QStringLiteral("Search"));

    Translator::instance().setLanguage(QStringLiteral("zh"));
    // The button's label changes by itself after the language switch, possibly a little later, so
    // it is polled.
    QTRY_COMPARE(box.search()->text(), QStringLiteral(u"搜索"));
    // The hint comes from the widget's owner as finished text, so a new language needs a new hint
    // set from outside.
    box.widget.setHintText(QStringLiteral(u"搜索IP"));
    QCOMPARE(box.field()->placeholderText(), QStringLiteral(u"搜索IP"));

    // Hover events go to this inner frame, but the elevation is read from the outer widget, so the
    // test also covers the link between the two.
    auto *frame = box.widget.findChild<QWidget *>(QStringLiteral("searchBox"));
    QVERIFY(frame);
    // The offscreen pointer may rest anywhere: start from its leaving.
    QHoverEvent away(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
    // sendEvent delivers before it returns, so the elevation can be compared on the next line. It
    // also makes the result independent of the real pointer.
    QApplication::sendEvent(frame, &away);
    QCOMPARE(box.widget.elevation(), PcSearchWidget::restingElevation);
    // The last argument is the old position: outside the frame when entering, inside it when
    // leaving.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(frame, &enter);
    QCOMPARE(box.widget.elevation(), PcSearchWidget::hoverElevation);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
    QApplication::sendEvent(frame, &leave);
    QCOMPARE(box.widget.elevation(), PcSearchWidget::restingElevation);
}

QTEST_MAIN(TestPcSearchWidget)
#include "TestPcSearchWidget.moc"
