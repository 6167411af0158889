#include "core/util/Timeouts.h"
#include "miner/firmware/FirmwarePackets.h"
#include "miner/net/HttpUrl.h"
#include "support/FakeFarm.h"
#include "support/FakeUpgradeWeb.h"
#include "support/FirmwareReceiver.h"
#include "UpgradeRun.h"

#include "ProcStatus.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md); the boards'
// web interfaces listen on one port of their own.
const QString kBase = QStringLiteral("127.155.0.1");
constexpr quint16 kWebPort = 18155;
const QString kAntminerLabel = QStringLiteral(u"蚂蚁矿机");

using UpgradeRun::firmware;
using UpgradeRun::Outcome;
using UpgradeRun::run;

} // namespace

// The two HTTP roads of the upgrade worker: an Antminer's and a V410 board's upload of the
// whole file, with their statuses, next to the packet road in one shard.
class TestUpgradeWorkerHttp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        HttpUrl::setMinerPort(kWebPort);
        QVERIFY(m_dir.isValid());
        // Miner 0 is the maker's over packets, 1 a V410 board, 2 an Antminer.
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        QVERIFY2(m_v410.start(m_farm.address(1), kWebPort), qPrintable(m_v410.error()));
        QVERIFY2(m_antminer.start(m_farm.address(2), kWebPort), qPrintable(m_antminer.error()));
        m_bytes = firmware(3 * 1300 + 211);
        m_path = m_dir.filePath(QStringLiteral("fw.tfw"));
        QVERIFY(writeFile(m_path, m_bytes));
        m_packets = FirmwarePackets::build(m_bytes, 31).value();
    }

    void init()
    {
        m_farm.clearJournals();
        QVERIFY(m_v410.setBehaviour({}));
        QVERIFY(m_antminer.setBehaviour({}));
        m_v410.clearUploads();
        m_antminer.clearUploads();
    }

    // Antminer, V410 board, maker's miner in one shard: announced in that order, the first
    // two take the whole file in one form field "file" and are never rebooted, the third gets
    // the packets and then the reboot.
    void threeRoadsInOneShard()
    {
        const Outcome outcome = run({device(2), device(1), device(0)}, m_packets, m_path);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.begun, (QStringList{m_farm.address(2), m_farm.address(1), m_farm.address(0)}));
        QCOMPARE(outcome.results.size(), 3);
        QCOMPARE(outcome.results.at(0), qMakePair(m_farm.address(2), QStringLiteral("Success")));
        QCOMPARE(outcome.results.at(1), qMakePair(m_farm.address(1), QStringLiteral("Success")));
        QVERIFY2(outcome.results.at(2).second.contains(QStringLiteral("upgrade image of %1 bytes").arg(m_bytes.size())),
                 qPrintable(outcome.results.at(2).second));

        for (const FakeUpgradeWeb *web : {&m_antminer, &m_v410}) {
            const QList<FakeUpload> uploads = web->uploads();
            QCOMPARE(uploads.size(), 1);
            const FakeUpload &upload = uploads.first();
            QVERIFY2(upload.contentType.startsWith("multipart/form-data"), upload.contentType.constData());
            QCOMPARE(upload.parts, 1);
            QCOMPARE(upload.fieldName, QStringLiteral("file"));
            QCOMPARE(upload.fileName, QStringLiteral("fw.tfw"));
            QCOMPARE(upload.size, m_bytes.size());
            QCOMPARE(upload.checksum, FirmwareReceiver::checksum(m_bytes));
            QVERIFY(!upload.credentials);
        }
        QVERIFY(m_farm.journal(1).isEmpty());
        QVERIFY(m_farm.journal(2).isEmpty());
        QCOMPARE(m_farm.state(0).received.imageChecksum, FirmwareReceiver::checksum(m_bytes));
        QCOMPARE(m_farm.state(0).reboots, 1);
    }

    // What each answer of a board becomes, and how often the upload is tried: a reply is
    // final, a time-out or a refused connection is tried four times in all.
    void statuses_data()
    {
        QTest::addColumn<bool>("antminer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("expected"); // a prefix when it ends in ": "
        QTest::addColumn<int>("tries");
        QTest::newRow("antminer, no confirmation")
            << true << 200 << false << 0 << false
            << QStringLiteral(R"(HTTP upgrade response invalid: {"stats":"error","code":"U001","msg":"Invalid image"})") << 1;
        QTest::newRow("v410, no confirmation")
            << false << 200 << false << 0 << false << QStringLiteral("HTTP upgrade response invalid: Upgrade failed(0)") << 1;
        QTest::newRow("antminer, 202") << true << 202 << true << 0 << false << QStringLiteral("HTTP upgrade failed: 202") << 1;
        QTest::newRow("v410, 201") << false << 201 << true << 0 << false << QStringLiteral("HTTP upgrade failed: 201") << 1;
        QTest::newRow("antminer, 500") << true << 500 << true << 0 << false << QStringLiteral("HTTP upgrade error: status code 500") << 1;
        QTest::newRow("v410, 404") << false << 404 << true << 0 << false << QStringLiteral("HTTP upgrade error: status code 404") << 1;
        QTest::newRow("v410, slow") << false << 200 << true << 3000 << false << QStringLiteral("HTTP upgrade error: ") << 4;
        QTest::newRow("antminer, refused") << true << 200 << true << 0 << true << QStringLiteral("HTTP upgrade error: ") << 0;
    }
    void statuses()
    {
        QFETCH(bool, antminer);
        QFETCH(int, status);
        QFETCH(bool, confirm);
        QFETCH(int, delayMs);
        QFETCH(bool, refuse);
        QFETCH(QString, expected);
        QFETCH(int, tries);
        FakeUpgradeWeb &web = antminer ? m_antminer : m_v410;
        QVERIFY(web.setBehaviour({status, confirm, delayMs, refuse}));
        const Outcome outcome = run({device(antminer ? 2 : 1)}, m_packets, m_path);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.results.size(), 1);
        const QString result = outcome.results.first().second;
        if (expected.endsWith(QStringLiteral(": ")))
            QVERIFY2(result.startsWith(expected) && result.size() > expected.size(), qPrintable(result));
        else
            QCOMPARE(result, expected);
        QCOMPARE(web.uploads().size(), tries);
        QVERIFY(m_farm.journal(antminer ? 2 : 1).isEmpty());
    }

    // Every road sends the bytes that were loaded: a file replaced after loading, and then
    // deleted, changes nothing that any miner gets.
    void loadedBytesAfterTheFileChanged()
    {
        m_farm.setState(0, FakeMinerState::forIndex(FakeMinerFamily::Tarsio, 0, m_farm.address(0)));
        const QString path = m_dir.filePath(QStringLiteral("changing.tfw"));
        QVERIFY(writeFile(path, m_bytes));
        const Result<FirmwarePackets> loaded = FirmwarePackets::fromFile(path);
        QVERIFY(loaded);
        QVERIFY(writeFile(path, firmware(50 * 1000)));
        const Outcome replaced = run({device(2), device(1), device(0)}, loaded.value(), path);
        QVERIFY(QFile::remove(path));
        const Outcome removed = run({device(2), device(1), device(0)}, loaded.value(), path);
        for (const Outcome *outcome : {&replaced, &removed}) {
            QVERIFY(outcome->finished);
            QCOMPARE(outcome->results.size(), 3);
            QCOMPARE(outcome->results.at(0).second, QStringLiteral("Success"));
            QCOMPARE(outcome->results.at(1).second, QStringLiteral("Success"));
        }
        for (const FakeUpgradeWeb *web : {&m_antminer, &m_v410}) {
            const QList<FakeUpload> uploads = web->uploads();
            QCOMPARE(uploads.size(), 2);
            for (const FakeUpload &upload : uploads) {
                QCOMPARE(upload.fileName, QStringLiteral("changing.tfw"));
                QCOMPARE(upload.size, m_bytes.size());
                QCOMPARE(upload.checksum, FirmwareReceiver::checksum(m_bytes));
            }
        }
        QCOMPARE(m_farm.state(0).received.imageChecksum, FirmwareReceiver::checksum(m_bytes));
        QCOMPARE(m_farm.state(0).received.images, 2);
    }

    // A board that resets every connection gets the upload four times in all, and its
    // status says so in words.
    void resetEveryConnection()
    {
        FakeUploadBehaviour reset;
        reset.answer = FakeHttpResponse::Answer::Reset;
        QVERIFY(m_v410.setBehaviour(reset));
        const Outcome outcome = run({device(1)}, m_packets, m_path);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.results.size(), 1);
        const QString status = outcome.results.first().second;
        QVERIFY2(status.startsWith(QStringLiteral("HTTP upgrade error: ")) && status.contains(QLatin1String("connection reset"), Qt::CaseInsensitive),
                 qPrintable(status));
        QCOMPARE(m_v410.uploads().size(), 4);
    }

    // A board that answers without end is cut at the reply bound: one try, a status with the
    // reason, and little memory.
    void endlessReplies_data()
    {
        QTest::addColumn<bool>("antminer");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        const int chunks = int(FakeHttpResponse::Answer::EndlessChunks);
        const int headers = int(FakeHttpResponse::Answer::EndlessHeaders);
        QTest::newRow("antminer, chunks") << true << chunks << QStringLiteral("HTTP upgrade error: Reply larger than 4194304 bytes");
        QTest::newRow("v410, chunks") << false << chunks << QStringLiteral("HTTP upgrade error: Reply larger than 4194304 bytes");
        QTest::newRow("antminer, headers") << true << headers
                                           << QStringLiteral("HTTP upgrade error: Reply headers more than 100 lines");
        QTest::newRow("v410, headers") << false << headers << QStringLiteral("HTTP upgrade error: Reply headers more than 100 lines");
    }
    void endlessReplies()
    {
        QFETCH(bool, antminer);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        FakeUpgradeWeb &web = antminer ? m_antminer : m_v410;
        FakeUploadBehaviour endless;
        endless.answer = FakeHttpResponse::Answer(answer);
        QVERIFY(web.setBehaviour(endless));
        // The reply's bound must end the exchange, not the receive limit: 4 MiB arriving on a
        // busy machine get all the time they need.
        const Timeouts shortened = Timeouts::current();
        Timeouts patient = shortened;
        patient.httpReceiveMs = 60000;
        Timeouts::replace(patient);
        const auto restore = qScopeGuard([&shortened] { Timeouts::replace(shortened); });
        const qint64 peakBefore = ProcStatus::value("VmHWM");
        const Outcome outcome = run({device(antminer ? 2 : 1)}, m_packets, m_path);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.results.size(), 1);
        QCOMPARE(outcome.results.first().second, expected);
        QCOMPARE(web.uploads().size(), 1);
        QVERIFY(ProcStatus::value("VmHWM") - peakBefore < 50 * 1024);
    }

private:
    ScanIpModel device(int index) const
    {
        ScanIpModel d;
        d.ip = m_farm.address(index);
        d.port = m_farm.port();
        d.cpuType = index == 1 ? QStringLiteral("V410") : QStringLiteral("A7");
        d.machineType = index == 2 ? kAntminerLabel : QStringLiteral("Tarsio");
        return d;
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_dir;
    FakeFarm m_farm;
    FakeUpgradeWeb m_v410{FakeUpgradeWeb::Kind::V410};
    FakeUpgradeWeb m_antminer{FakeUpgradeWeb::Kind::Antminer};
    QByteArray m_bytes;
    QString m_path;
    FirmwarePackets m_packets;
};

QTEST_GUILESS_MAIN(TestUpgradeWorkerHttp)
#include "TestUpgradeWorkerHttp.moc"
