#include "ShellFixture.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The start-up home-page check against a server that never finishes its reply but never
// falls silent either: start-up still goes on once the check's deadline has passed.
class TestStartupProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ShellFixture::prepareProcess("TestStartupProbe"); }

    void tricklingHomePageDoesNotHoldStartUp()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        QTimer drip;
        // One byte of an endless chunked body, well inside the silence limit.
        drip.setInterval(Timeouts::current().homeProbeMs / 5);
        connect(&drip, &QTimer::timeout, this, [&held]() {
            for (QTcpSocket *socket : std::as_const(held))
                socket->write("1\r\nx\r\n");
        });
        connect(&server, &QTcpServer::newConnection, this, [&]() {
            QTcpSocket *socket = server.nextPendingConnection();
            held.append(socket);
            connect(socket, &QTcpSocket::readyRead, socket, [socket]() {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n");
            });
        });
        drip.start();
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        QVERIFY(HiCache::getInstance().setString(HiConstant::homePageUrlKey, address));
        QFile::remove(QStringLiteral("app.log"));

        MainWindow window;
        MyApp::launch(window);
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("App started")), 10 * Timeouts::current().homeProbeMs);
        QVERIFY(!held.isEmpty());
        QVERIFY(logText().contains(QStringLiteral(u"请求网络失败:") + address + QLatin1Char(' ')));
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("mainPage")));
    }
};

QTEST_MAIN(TestStartupProbe)
#include "TestStartupProbe.moc"
