#include "core/util/Timeouts.h"
#include "miner/worker/ScanWorker.h"
#include "support/FakeFarm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Addresses of this test's block where nothing listens: connections are refused at once.
QString deadAddress(int offset)
{
    return FakeFarm::addressAt(QStringLiteral("127.40.9.1"), offset);
}

ScanIpModel device(const QString &ip)
{
    ScanIpModel model;
    model.ip = ip;
    model.port = 4028;
    return model;
}

struct Outcome
{
    QList<WorkerMessage> messages;
    // Address -> the five texts, over every kind-0 message.
    QHash<QString, QStringList> results;
};

// Runs one scan worker to its end and collects what it sent.
Outcome runWorker(const QList<ScanIpModel> &devices, const QString &name = QStringLiteral("Isolate-1"))
{
    Outcome outcome;
    auto *worker = new ScanWorker(IsolateData{devices}, name);
    QObject::connect(
        worker, &IsolateWorker::message, worker, [&outcome](const WorkerMessage &message) { outcome.messages.append(message); },
        Qt::QueuedConnection);
    worker->start();
    const bool done = QTest::qWaitFor(
        [&] { return !outcome.messages.isEmpty() && outcome.messages.last().kind == WorkerMessage::Finished; }, 60000);
    worker->wait();
    delete worker;
    if (!done)
        return outcome;
    for (const WorkerMessage &message : std::as_const(outcome.messages)) {
        if (message.kind != WorkerMessage::Results)
            continue;
        for (const QString &text : message.payload.toStringList()) {
            const QJsonObject pair = QJsonDocument::fromJson(text.toUtf8()).object();
            QStringList value;
            for (const QJsonValue &item : pair.value(QStringLiteral("value")).toArray())
                value.append(item.toString());
            outcome.results.insert(pair.value(QStringLiteral("key")).toString(), value);
        }
    }
    return outcome;
}

} // namespace

class TestScanWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY2(m_farm.start({.tarsio = 4, .antminer = 2, .base = QStringLiteral("127.40.0.1")}), qPrintable(m_farm.error()));
    }

    void init()
    {
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, FakeMinerBehaviour());
        m_farm.clearJournals();
    }

    void tellsTheFamiliesApart()
    {
        FakeMinerBehaviour mute;
        mute.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(1, mute);
        FakeMinerBehaviour capitals; // every command gets this text
        capitals.fixedReply = QStringLiteral("STATUS=S,Msg=hello DNA=0123");
        m_farm.setBehaviour(2, capitals);
        FakeMinerBehaviour mentionsDnaLater; // no answer to "estats", then "dna" in the statistics
        mentionsDnaLater.closeFirst = 1;
        mentionsDnaLater.fixedReply = QStringLiteral("{\"dna\":\"x\"}");
        m_farm.setBehaviour(3, mentionsDnaLater);

        const QString tarsio = m_farm.address(0);
        const QString antminer = m_farm.address(4);
        const Outcome outcome = runWorker({device(tarsio), device(m_farm.address(1)), device(m_farm.address(2)),
                                           device(m_farm.address(3)), device(antminer), device(deadAddress(0))});

        QCOMPARE(outcome.messages.size(), 2);
        QCOMPARE(outcome.messages.at(0).payload.toStringList().size(), 6);

        const QStringList maker = outcome.results.value(tarsio);
        QCOMPARE(maker.size(), 5);
        QVERIFY(maker.at(0).contains(QStringLiteral("DNA")));
        QVERIFY(!maker.at(1).isEmpty());
        QVERIFY(!maker.at(2).isEmpty());
        QVERIFY(!maker.at(3).isEmpty());
        QCOMPARE(maker.at(4), QStringLiteral("tarsio"));
        QCOMPARE(m_farm.journal(0),
                 (QStringList{"estats", "{\"command\":\"version\"}", "{\"command\":\"pools\"}", "ascset|0,ip"}));

        QCOMPARE(outcome.results.value(m_farm.address(2)).at(4), QStringLiteral("tarsio"));

        const QStringList ant = outcome.results.value(antminer);
        QCOMPARE(ant.size(), 5);
        QVERIFY(!ant.at(0).isEmpty());
        QCOMPARE(ant.at(1), QString());
        QVERIFY(ant.at(2).contains(QStringLiteral("POOLS")));
        QCOMPARE(ant.at(3), QString());
        QCOMPARE(ant.at(4), QStringLiteral("antminer"));
        QCOMPARE(m_farm.journal(4),
                 (QStringList{"estats", "{\"command\":\"stats\",\"new_api\":true}",
                              "{\"command\":\"pools\",\"new_api\":true}"}));

        const QStringList none = ScanWorker::noMinerResult();
        QCOMPARE(none, (QStringList{QStringLiteral(u"未响应"), "", "", "", "unknown"}));
        QCOMPARE(outcome.results.value(m_farm.address(1)), none); // mute
        QCOMPARE(outcome.results.value(m_farm.address(3)), none); // "dna" on the Antminer road
        QCOMPARE(outcome.results.value(deadAddress(0)), none);    // nothing listens
    }

    void sendsWindowsOfAHundredThenItsName()
    {
        QList<ScanIpModel> devices;
        for (int i = 0; i < 250; ++i)
            devices.append(device(deadAddress(i)));

        const Outcome outcome = runWorker(devices, QStringLiteral("Isolate-7"));

        QCOMPARE(outcome.messages.size(), 4);
        QList<qsizetype> sizes;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(outcome.messages.at(i).kind, int(WorkerMessage::Results));
            sizes.append(outcome.messages.at(i).payload.toStringList().size());
        }
        QCOMPARE(sizes, (QList<qsizetype>{100, 100, 50}));
        QCOMPARE(outcome.messages.at(3).kind, int(WorkerMessage::Finished));
        QCOMPARE(outcome.messages.at(3).payload.toString(), QStringLiteral("Isolate-7"));
        // In device order, one entry each.
        const QString first = outcome.messages.at(0).payload.toStringList().first();
        QCOMPARE(first, QStringLiteral("{\"key\":\"%1\",\"value\":[\"未响应\",\"\",\"\",\"\",\"unknown\"]}").arg(deadAddress(0)));
        QCOMPARE(outcome.results.size(), 250);
    }

    void workerWithoutDevicesOnlyFinishes()
    {
        const Outcome outcome = runWorker({}, QStringLiteral("Isolate-3"));
        QCOMPARE(outcome.messages.size(), 1);
        QCOMPARE(outcome.messages.at(0).kind, int(WorkerMessage::Finished));
        QCOMPARE(outcome.messages.at(0).payload.toString(), QStringLiteral("Isolate-3"));
    }

    void stopsBetweenRequests()
    {
        FakeMinerBehaviour mute;
        mute.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviourAll(mute);
        QList<ScanIpModel> devices;
        for (int i = 0; i < m_farm.size(); ++i)
            devices.append(device(m_farm.address(i)));
        ScanWorker worker(IsolateData{devices}, QStringLiteral("Isolate-1"));
        worker.start();
        QTRY_VERIFY(m_farm.connectionCount(0) > 0);

        worker.requestInterruption();

        QVERIFY(worker.wait(5000));
        QCOMPARE(m_farm.connectionCount(m_farm.size() - 1), 0); // the later devices were never asked
    }

private:
    FakeFarm m_farm;
};

QTEST_GUILESS_MAIN(TestScanWorker)
#include "TestScanWorker.moc"
