#include "core/util/Timeouts.h"
#include "miner/worker/ScanWorker.h"
#include "support/FakeFarm.h"

#include <QScopeGuard>
#include <QTest>

#include <optional>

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
    // Address -> its record, over every kind-0 message, in the order they came.
    QHash<QString, MachineLogModel> records;
    QStringList recordOrder;
};

ScanParseContext farmContext()
{
    return ScanParseContext{QStringLiteral("farm-7"), {}, {}};
}

// Runs one scan worker to its end and collects what it sent.
Outcome runWorker(const QList<ScanIpModel> &devices, const QString &name = QStringLiteral("Isolate-1"))
{
    Outcome outcome;
    auto *worker = new ScanWorker(IsolateData{devices, farmContext()}, name);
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
        for (const MachineLogModel &record : message.payload.value<ScanWindow>().records) {
            outcome.records.insert(record.ip.value_or(QString()), record);
            outcome.recordOrder.append(record.ip.value_or(QString()));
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

        // Every address counted once, over the windows the mute miner's wait cut the shard into.
        int addresses = 0;
        for (const WorkerMessage &message : std::as_const(outcome.messages))
            addresses += message.kind == WorkerMessage::Results ? message.payload.value<ScanWindow>().addresses : 0;
        QCOMPARE(addresses, 6);

        // The maker's road: four questions, a record of the maker's family for the farm.
        QCOMPARE(m_farm.journal(0),
                 (QStringList{"estats", "{\"command\":\"version\"}", "{\"command\":\"pools\"}", "ascset|0,ip"}));
        const MachineLogModel maker = outcome.records.value(tarsio);
        QCOMPARE(maker.machineType, std::optional<QString>(QStringLiteral("Tarsio")));
        QCOMPARE(maker.placeId, std::optional<QString>(QStringLiteral("farm-7")));
        QVERIFY(!maker.dna.value_or(QString()).isEmpty());
        QVERIFY(!maker.pool1Url.value_or(QString()).isEmpty());

        // "DNA" in capitals takes the maker's road as well.
        QCOMPARE(m_farm.journal(2).size(), 4);

        // The Antminer road: three questions, an Antminer record with its pools.
        QCOMPARE(m_farm.journal(4),
                 (QStringList{"estats", "{\"command\":\"stats\",\"new_api\":true}",
                              "{\"command\":\"pools\",\"new_api\":true}"}));
        const MachineLogModel ant = outcome.records.value(antminer);
        QCOMPARE(ant.machineType, std::optional<QString>(QStringLiteral(u"蚂蚁矿机")));
        QCOMPARE(ant.placeId, std::optional<QString>(QStringLiteral("farm-7")));
        QVERIFY(!ant.pool1Url.value_or(QString()).isEmpty());

        QCOMPARE(ScanWorker::noMinerResult(), (QStringList{QStringLiteral(u"未响应"), "", "", "", "unknown"}));
        QVERIFY(!outcome.records.contains(m_farm.address(1))); // mute
        QVERIFY(!outcome.records.contains(m_farm.address(3))); // "dna" on the Antminer road
        QVERIFY(!outcome.records.contains(deadAddress(0)));    // nothing listens
        // In address order.
        QCOMPARE(outcome.recordOrder.first(), tarsio);
        QCOMPARE(outcome.recordOrder.last(), antminer);
    }

    // A miner that answered with replies no record can be made of is named in the window,
    // with its family; one that did not answer is not. (The farm's last miner stays unasked:
    // a later test counts on it.)
    void namesTheMinersItCouldNotRead()
    {
        const FakeMinerState older = m_farm.state(3);
        const FakeMinerState classic = m_farm.state(4);
        FakeMinerState changed = older;
        changed.noRealtimeRate = true;
        m_farm.setState(3, changed);
        changed = classic;
        changed.classicApi = true;
        m_farm.setState(4, changed);

        const Outcome outcome = runWorker({device(m_farm.address(0)), device(m_farm.address(3)),
                                           device(deadAddress(0)), device(m_farm.address(4))});
        m_farm.setState(3, older);
        m_farm.setState(4, classic);

        QCOMPARE(outcome.messages.size(), 2);
        const ScanWindow window = outcome.messages.at(0).payload.value<ScanWindow>();
        QCOMPARE(window.addresses, 4);
        QCOMPARE(outcome.recordOrder, QStringList{m_farm.address(0)});
        QCOMPARE(window.unreadable.size(), 2);
        QCOMPARE(window.unreadable.at(0).ip, m_farm.address(3));
        QCOMPARE(window.unreadable.at(0).family, QStringLiteral("tarsio"));
        QCOMPARE(window.unreadable.at(1).ip, m_farm.address(4));
        QCOMPARE(window.unreadable.at(1).family, QStringLiteral("antminer"));
    }

    void sendsWindowsOfAHundredThenItsName()
    {
        // Windows of a hundred at most, whatever the time they take.
        const Timeouts shortened = Timeouts::current();
        Timeouts patient = shortened;
        patient.scanBatchWaitMs = 600000;
        Timeouts::replace(patient);
        const auto restore = qScopeGuard([&shortened] { Timeouts::replace(shortened); });
        QList<ScanIpModel> devices;
        for (int i = 0; i < 250; ++i)
            devices.append(device(deadAddress(i)));

        const Outcome outcome = runWorker(devices, QStringLiteral("Isolate-7"));

        QCOMPARE(outcome.messages.size(), 4);
        QList<int> sizes;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(outcome.messages.at(i).kind, int(WorkerMessage::Results));
            sizes.append(outcome.messages.at(i).payload.value<ScanWindow>().addresses);
        }
        QCOMPARE(sizes, (QList<int>{100, 100, 50}));
        QCOMPARE(outcome.messages.at(3).kind, int(WorkerMessage::Finished));
        QCOMPARE(outcome.messages.at(3).payload.toString(), QStringLiteral("Isolate-7"));
        // Unanswered addresses count, but make no record.
        QVERIFY(outcome.records.isEmpty());
    }

    // A shard of slow miners, far fewer than a hundred: what each miner answered goes out once
    // the window has waited its time, long before the shard ends, and every address is
    // reported exactly once.
    void slowShardReportsBeforeItEnds()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = Timeouts::current().scanBatchWaitMs / 2;
        m_farm.setBehaviourAll(slow);
        QList<ScanIpModel> devices;
        for (int i = 0; i < m_farm.size(); ++i)
            devices.append(device(m_farm.address(i)));
        // Whether the shard's last miner had been asked anything when the first window came.
        std::optional<bool> lastAskedAtFirstWindow;
        Outcome outcome;
        auto *worker = new ScanWorker(IsolateData{devices, farmContext()}, QStringLiteral("Isolate-1"));
        QObject::connect(
            worker, &IsolateWorker::message, worker,
            [&](const WorkerMessage &message) {
                if (message.kind == WorkerMessage::Results && !lastAskedAtFirstWindow)
                    lastAskedAtFirstWindow = !m_farm.journal(m_farm.size() - 1).isEmpty();
                outcome.messages.append(message);
            },
            Qt::QueuedConnection);
        worker->start();
        QVERIFY(QTest::qWaitFor(
            [&] { return !outcome.messages.isEmpty() && outcome.messages.last().kind == WorkerMessage::Finished; }, 60000));
        worker->wait();
        delete worker;

        QCOMPARE(lastAskedAtFirstWindow, std::optional<bool>(false));
        int addresses = 0;
        QStringList reported;
        for (const WorkerMessage &message : std::as_const(outcome.messages)) {
            if (message.kind != WorkerMessage::Results)
                continue;
            const ScanWindow window = message.payload.value<ScanWindow>();
            addresses += window.addresses;
            for (const MachineLogModel &record : window.records)
                reported.append(record.ip.value_or(QString()));
        }
        QVERIFY(outcome.messages.size() > 2);
        QCOMPARE(addresses, m_farm.size());
        QCOMPARE(reported, m_farm.addresses());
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
        const int lastAsked = m_farm.connectionCount(m_farm.size() - 1);
        ScanWorker worker(IsolateData{devices, farmContext()}, QStringLiteral("Isolate-1"));
        worker.start();
        QTRY_VERIFY(m_farm.connectionCount(0) > 0);

        worker.requestInterruption();

        QVERIFY(worker.wait(QDeadlineTimer(5000)));
        QCOMPARE(m_farm.connectionCount(m_farm.size() - 1), lastAsked); // the later devices were never asked
    }

private:
    FakeFarm m_farm;
};

QTEST_GUILESS_MAIN(TestScanWorker)
#include "TestScanWorker.moc"
