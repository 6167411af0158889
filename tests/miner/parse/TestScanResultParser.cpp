#include <QTest>

#include "miner/parse/ParseTestData.h"
#include "miner/parse/ScanResultParser.h"

class TestScanResultParser : public QObject
{
    Q_OBJECT

private slots:
    void choosesTheParserByFamilyTag_data()
    {
        const QString tarsio = parseFixture(QStringLiteral("tarsio_estats.txt"));
        const QString antminer = parseFixture(QStringLiteral("antminer_stats.json"));
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("machineType");
        QTest::newRow("maker's miner") << QStringList{tarsio, {}, {}, {}, "tarsio"} << true << "Tarsio";
        QTest::newRow("Antminer") << QStringList{antminer, {}, {}, {}, "antminer"} << true << u"蚂蚁矿机"_qs;
        QTest::newRow("any other tag takes the maker's parser") << QStringList{tarsio, {}, {}, {}, "unknown"} << true
                                                                << "Tarsio";
        QTest::newRow("a missing tag counts as unknown") << QStringList{tarsio} << true << "Tarsio";
        QTest::newRow("tags are compared exactly") << QStringList{antminer, {}, {}, {}, "Antminer"} << false << "";
        QTest::newRow("a maker's reply under the Antminer tag") << QStringList{tarsio, {}, {}, {}, "antminer"} << false
                                                                << "";
        QTest::newRow("no texts at all") << QStringList{} << false << "";
    }
    void choosesTheParserByFamilyTag()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, parsed);
        QFETCH(QString, machineType);
        const auto record = ScanResultParser::parse(texts, QStringLiteral("127.0.0.1"), QStringLiteral("farm"), {}, {});
        QCOMPARE(record.isOk(), parsed);
        if (!parsed) {
            QVERIFY(!record.error().isEmpty());
            return;
        }
        QCOMPARE(record.value().machineType.value_or(QString()), machineType);
        QCOMPARE(record.value().ip.value_or(QString()), QStringLiteral("127.0.0.1"));
        QCOMPARE(record.value().placeId.value_or(QString()), QStringLiteral("farm"));
        QCOMPARE(record.value().execType.value_or(QStringLiteral("<absent>")), QString());
    }

    void evaluatesTheFarmsTriggers()
    {
        const TriggerModel hot{QStringLiteral("t"), QStringLiteral("farm"), QStringLiteral("2"), QStringLiteral("20"),
                               QStringLiteral("1"), true};
        const QStringList tarsio{parseFixture(QStringLiteral("tarsio_estats.txt")), {}, {}, {}, QStringLiteral("tarsio")};
        const QStringList antminer{parseFixture(QStringLiteral("antminer_stats.json")), {}, {}, {},
                                   QStringLiteral("antminer")};
        for (const QStringList &texts : {tarsio, antminer}) {
            const auto record = ScanResultParser::parse(texts, QStringLiteral("127.0.0.1"), QStringLiteral("farm"), {hot}, {});
            QVERIFY(record.isOk());
            QCOMPARE(record.value().execType.value_or(QString()), QStringLiteral("2"));
        }
    }

    void neverThrowsOnOddReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("tag");
        QTest::newRow("brackets only") << "[[[]]]][[" << "tarsio";
        QTest::newRow("control characters") << QString::fromLatin1("\x01\x02GHSspd[\x03]", 12) << "tarsio";
        QTest::newRow("deep JSON") << QString(QStringLiteral("[")).repeated(100000) << "antminer";
        QTest::newRow("deep closed JSON") << QString(QStringLiteral("[")).repeated(100000)
                                                 + QString(QStringLiteral("]")).repeated(100000) << "antminer";
        QTest::newRow("deep fan list")
            << R"({"STATUS":{},"INFO":{},"STATS":[{"chain":[{"temp_chip":[)" + QString(QStringLiteral("[")).repeated(100000)
                   + QString(QStringLiteral("]")).repeated(100000) + "]}]}]}" << "antminer";
        QTest::newRow("huge number") << R"({"STATUS":{},"INFO":{},"STATS":[{"rate_ideal":1e400}]})" << "antminer";
        QTest::newRow("invalid surrogate") << QString(QChar(0xd800)) + QStringLiteral("{}") << "antminer";
    }
    void neverThrowsOnOddReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, tag);
        const auto record = ScanResultParser::parse({reply, reply, reply, reply, tag}, QStringLiteral("127.0.0.1"),
                                                    QStringLiteral("farm"), {}, {});
        QVERIFY(!record.isOk());
    }
};

QTEST_GUILESS_MAIN(TestScanResultParser)
#include "TestScanResultParser.moc"
