#include "ShellFixture.h"

#include "core/cache/PrefKeys.h"
#include "core/log/OperatorAlerts.h"
#include "core/model/JsonMembers.h"
#include "core/security/SecretProtector.h"
#include "fleet/DamagedSecret.h"
#include "fleet/PoolPreset.h"
#include "ui/dialog/DialogBarrier.h"

#include <QPushButton>

// An alert of the program itself, raised as it starts (a pool preset whose stored password
// cannot be read) or once it runs: drawn over the window and above the barrier that dims it,
// it takes the keyboard and closes on a click of its OK where the operator sees it.
class TestStartupAlert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestStartupAlert");
        // The damaged preset of an earlier run would keep the key from sealing.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::poolSettingKey).isOk());
        const Result<QString> sealed = SecretProtector::protect(QStringLiteral("x"));
        QVERIFY(sealed);
        nlohmann::ordered_json pools = nlohmann::ordered_json::array();
        nlohmann::ordered_json preset = poolPreset(QStringLiteral("main"), QStringLiteral("w1"), QString()).toJson();
        preset["password"] = damagedSecret(sealed.value()).toStdString();
        pools.push_back(preset);
        QVERIFY(HiCache::getInstance().setString(PrefKeys::poolSettingKey, JsonMembers::dump(pools)).isOk());
    }

    void alertsOfTheStartAndOfTheRunAreDrawnAndClose()
    {
        MainWindow window;
        MyApp::launch(window);
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = window.findChild<QMessageBox *>(QStringLiteral("operatorAlert"))) && box->isVisible(), 10000);
        QVERIFY2(box->informativeText().contains(QStringLiteral("main")), qPrintable(box->informativeText()));
        standsOverTheWindowAndClosesOnAClick(window, box);
        if (QTest::currentTestFailed())
            return;

        OperatorAlerts::instance().raiseOnce(QStringLiteral("while running"), QStringLiteral("raised while running"));
        QTRY_VERIFY((box = window.findChild<QMessageBox *>(QStringLiteral("operatorAlert"))) && box->isVisible());
        QCOMPARE(box->informativeText(), QStringLiteral("raised while running"));
        standsOverTheWindowAndClosesOnAClick(window, box);
    }

private:
    static void standsOverTheWindowAndClosesOnAClick(MainWindow &window, QMessageBox *box)
    {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTRY_VERIFY2(window.frameGeometry().contains(box->frameGeometry()),
                     qPrintable(QStringLiteral("window %1,%2 %3x%4, alert %5,%6 %7x%8")
                                    .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())
                                    .arg(box->x()).arg(box->y()).arg(box->width()).arg(box->height())));
        const auto *barrier = window.findChild<DialogBarrier *>(QStringLiteral("dialogBarrier"));
        QVERIFY(barrier && barrier->isVisible());
        QCOMPARE(QApplication::topLevelAt(box->geometry().center()), box);
        QTRY_COMPARE(QApplication::activeWindow(), box);
        auto *ok = box->findChild<QPushButton *>(QStringLiteral("alertOk"));
        QTRY_VERIFY(ok->hasFocus());

        // Clicked where it is drawn: whatever lies on top there takes the click.
        const QPoint at = ok->mapToGlobal(ok->rect().center());
        QWidget *under = QApplication::widgetAt(at);
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
        QTRY_VERIFY(!window.findChild<QMessageBox *>(QStringLiteral("operatorAlert")));
        QTRY_VERIFY(!window.findChild<DialogBarrier *>(QStringLiteral("dialogBarrier")));
    }
};

QTEST_MAIN(TestStartupAlert)
#include "TestStartupAlert.moc"
