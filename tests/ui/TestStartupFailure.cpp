#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// A database that cannot be opened: the window stays empty and closes normally.
class TestStartupFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestStartupFailure");
        // A plain file where the database's folder belongs.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(QFileInfo(folder).path());
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QFile::remove(QStringLiteral("app.log"));
    }

    void failedServiceLeavesAnEmptyWindow()
    {
        MainWindow window;
        MyApp::launch(window);

        QTRY_VERIFY(window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Service DbService failed to start: ")), 10000);
        QTRY_VERIFY(logText().contains(QStringLiteral(u"请求网络失败:")));
        QTest::qWait(200);
        QVERIFY(!logText().contains(QStringLiteral("App started")));
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("mainPage")));
        // No close interception: the first close ends it.
        QVERIFY(window.close());
    }
};

QTEST_MAIN(TestStartupFailure)
#include "TestStartupFailure.moc"
