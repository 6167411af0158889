#include "support/FakeMiner.h"

#include <QAbstractEventDispatcher>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

const QString kAddress = QStringLiteral("127.157.0.1");
constexpr quint16 kPort = 4028;

} // namespace

// The simulated miner itself, served on the test's own thread so its event loop can be looked at.
class TestFakeMiner : public QObject
{
    Q_OBJECT

private slots:
    // A farm takes thousands of connections a second for a firmware file: a connection that has
    // ended may leave no timer behind on the serving thread, or the thread drowns in them.
    void endedConnectionsLeaveNothingOnTheThread()
    {
        FakeMiner miner(FakeMinerState::forIndex(FakeMinerFamily::Tarsio, 0, kAddress), QHostAddress(kAddress), kPort);
        QString error;
        QVERIFY2(miner.listen(&error), qPrintable(error));
        const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        const qsizetype before = dispatcher->children().size();

        constexpr int connections = 20;
        for (int i = 0; i < connections; ++i) {
            QTcpSocket socket;
            QByteArray reply;
            connect(&socket, &QTcpSocket::readyRead, this, [&] { reply += socket.readAll(); });
            socket.connectToHost(QHostAddress(kAddress), kPort);
            socket.write("estats");
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
            QVERIFY(!reply.isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(miner.findChildren<QObject *>(Qt::FindDirectChildrenOnly).size() <= 1, 5000);
        QCOMPARE(miner.connectionCount(), connections);
        QCOMPARE(dispatcher->children().size(), before);
    }
};

QTEST_GUILESS_MAIN(TestFakeMiner)
#include "TestFakeMiner.moc"
