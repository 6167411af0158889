#include "ui/sheet/ChoiceToggle.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<void(QPushButton &)>)

// A button whose checked state its owner decides, as the pager, the rail and the settings
// categories have: whichever way it is operated, the owner's choice runs once, and the state
// shown is the owner's.
class TestChoiceToggle : public QObject
{
    Q_OBJECT

    using Operate = std::function<void(QPushButton &)>;

private slots:
    void eachWayChoosesOnce_data()
    {
        QTest::addColumn<Operate>("operate");
        QTest::addColumn<bool>("chosenBefore");
        QTest::addColumn<int>("choices");
        const Operate mouse = [](QPushButton &b) { QTest::mouseClick(&b, Qt::LeftButton); };
        const Operate key = [](QPushButton &b) { QTest::keyClick(&b, Qt::Key_Space); };
        // Through the button's accessible actions, as assistive technology operates it: a
        // checkable button lists its toggle; UI automation's invoke asks for the press all the
        // same.
        const auto act = [](const QString &action) {
            return Operate{[action](QPushButton &b) {
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&b);
                QVERIFY(iface && iface->actionInterface());
                iface->actionInterface()->doAction(action);
            }};
        };
        const Operate press = act(QAccessibleActionInterface::pressAction());
        const Operate toggle = act(QAccessibleActionInterface::toggleAction());
        QTest::newRow("mouse click") << mouse << false << 1;
        QTest::newRow("space key") << key << false << 1;
        QTest::newRow("accessible press") << press << false << 1;
        QTest::newRow("accessible toggle") << toggle << false << 1;
        // A click on the chosen one chooses it again (the pager keeps its page); its toggle
        // off is no choice.
        QTest::newRow("mouse click on the chosen") << mouse << true << 1;
        QTest::newRow("toggle off the chosen") << toggle << true << 0;
    }

    void eachWayChoosesOnce()
    {
        QFETCH(Operate, operate);
        QFETCH(bool, chosenBefore);
        QFETCH(int, choices);
        QPushButton button(QStringLiteral("page"));
        button.setCheckable(true);
        button.setChecked(chosenBefore);
        bool chosen = chosenBefore;
        int made = 0;
        ChoiceToggle::follow(&button, [&] { return chosen; }, [&] {
            ++made;
            chosen = true;
            button.setChecked(true);
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        operate(button);
        // An accessible press clicks a moment later, as its button shows it pressed.
        QTRY_COMPARE(made, choices);
        QTest::qWait(200);
        QCOMPARE(made, choices);
        QCOMPARE(button.isChecked(), chosen);
    }
};

QTEST_MAIN(TestChoiceToggle)
#include "TestChoiceToggle.moc"
