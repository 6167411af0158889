/*
 * Checks that an operator alert appears in a message box of its own, whether it was raised before
 * or after OperatorAlertBox was attached to the window. Each data row sets the language, raises
 * one alert, attaches the box handler, raises a second and reads both boxes back as children of
 * the window. Translator and OperatorAlerts are process-wide instances, so state carries over from
 * row to row unless it is reset or kept apart.
 */
#include "core/i18n/Translator.h"
#include "core/log/OperatorAlerts.h"
#include "ui/app/OperatorAlertBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

class TestOperatorAlertBox : public QObject
{
    Q_OBJECT

private:
    static QList<QMessageBox *> boxes(const QWidget &window)
    {
        return window.findChildren<QMessageBox *>(QStringLiteral("operatorAlert"));
    }

private slots:
    // Runs after each data row, even a failed one, so Chinese can't leak into what follows.
    void cleanup() { Translator::instance().setLanguage(QStringLiteral("en")); }

    // Alerts raised before the window listens and after it does, each in a box of its own
    // that speaks the interface language.
    void alertsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ok");
        QTest::newRow("English") << "en" << "Error" << "Ok";
        QTest::newRow("Chinese") << "zh" << QStringLiteral(u"错误") << QStringLiteral(u"确定");
    }

    void alertsSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, ok);
        Translator::instance().setLanguage(language);
        OperatorAlerts &alerts = OperatorAlerts::instance();
        // The key includes the language because the alerts instance outlives the row: "early en"
        // and "early zh" stay distinct.
        alerts.raiseOnce(QStringLiteral("early ") + language, QStringLiteral("raised while starting"));

        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        new OperatorAlertBox(&window);
        QTRY_COMPARE(boxes(window).size(), 1);
        alerts.raiseOnce(QStringLiteral("late ") + language, QStringLiteral("raised once running"));
        QTRY_COMPARE(boxes(window).size(), 2);

        QStringList messages;
        for (QMessageBox *box : boxes(window)) {
            QVERIFY(box->isVisible());
            QCOMPARE(box->text(), title);
            QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("alertOk"))->text(), ok);
            messages.append(box->informativeText());
        }
        // Sorting frees the comparison from the order findChildren returns; "raised once" sorts
        // before "raised while".
        messages.sort();
        QCOMPARE(messages, (QStringList{QStringLiteral("raised once running"), QStringLiteral("raised while starting")}));
    }
};

QTEST_MAIN(TestOperatorAlertBox)
#include "TestOperatorAlertBox.moc"
