/*
 * Checks the step from the texts collected from one miner to a finished MachineLogModel: the
 * choice of the parser by family tag, the address, farm and trigger result added to the record,
 * and the refusal of malformed replies. A full scan result is a list of five texts, with the reply
 * first and the tag last. The final test sends records through an in-memory SQLite store, to show
 * that miners without a DNA do not replace one another.
 */
#include <QSet>
#include <QSqlDatabase>
#include <QTest>

#include "core/db/MachineLogDao.h"
#include "miner/parse/ParseTestData.h"
#include "miner/parse/ScanResultParser.h"

namespace {

// The Antminer example reply with the first chain's serial number, which gives the DNA,
// replaced by `member` (empty: no member at all).
QString antminerWithSerial(const QString &member)
{
    QString reply = parseFixture(QStringLiteral("antminer_stats.json"));
    // This has to match the stored reply character for character. Otherwise replace() changes
    // nothing and the cases run on the original serial number.
    const QString serial = QStringLiteral(R"("sn":"JYZZEXBBCJABC0123")");
    // When the member is removed its leading comma goes with it, or the JSON would no longer be
    // valid.
    return member.isEmpty() ? reply.replace(QStringLiteral(",") + serial, QString()) : reply.replace(serial, member);
}

QStringList antminerResult(const QString &member)
{
    // The tag is looked up at the fifth place, so the three unused texts before it are filled with
    // empty ones.
    return {antminerWithSerial(member), {}, {}, {}, QStringLiteral("antminer")};
}

QStringList tarsioResult(const QString &dnaItem)
{
    QString reply = parseFixture(QStringLiteral("tarsio_estats.txt"));
    // An empty dnaItem takes the item out altogether, while "DNA[]" leaves it in place without a
    // value.
    return {reply.replace(QStringLiteral("DNA[020100003a5c1d2e]"), dnaItem), {}, {}, {}, QStringLiteral("tarsio")};
}

} // namespace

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
        // "Antminer" is not "antminer", so the JSON goes to the maker's parser, which finds no
        // rates in it and fails.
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
        // Without triggers execType has to be present but empty. The "<absent>" default makes an
        // unset field fail this comparison.
        QCOMPARE(record.value().execType.value_or(QStringLiteral("<absent>")), QString());
    }

    void evaluatesTheFarmsTriggers()
    {
        // The third value, "2", is the one that has to come back as execType for both families.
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
        // The length of 12 takes in the zero byte that ends the literal, so the reply contains a
        // NUL character as well.
        QTest::newRow("control characters") << QString::fromLatin1("\x01\x02GHSspd[\x03]", 12) << "tarsio";
        // A parser that went one call deeper for each bracket would end up 100000 calls deep.
        QTest::newRow("deep JSON") << QString(QStringLiteral("[")).repeated(100000) << "antminer";
        QTest::newRow("deep closed JSON") << QString(QStringLiteral("[")).repeated(100000)
                                                 + QString(QStringLiteral("]")).repeated(100000) << "antminer";
        // Here the brackets sit inside a temp_chip list, with STATUS, INFO and STATS around them,
        // so the depth begins further down in the document.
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
        // The same reply fills the first four places, so the texts behind the first are odd as
        // well.
        const auto record = ScanResultParser::parse({reply, reply, reply, reply, tag}, QStringLiteral("127.0.0.1"),
                                                    QStringLiteral("farm"), {}, {});
        // Each row has to end in an error result. A record fails the test, and so does an
        // exception or a crash.
        QVERIFY(!record.isOk());
    }

    // A scan's results as the store keeps them, two scans running: miners without an identity
    // (no serial number, a null one, no DNA item) are never taken for one another.
    void minersWithoutAnIdentityKeepARowEach_data()
    {
        QTest::addColumn<QList<QStringList>>("results"); // one scan result per miner
        QTest::addColumn<int>("withDna");                // rows that keep a DNA
        const QString noMember;
        QTest::newRow("Antminers without sn") << QList<QStringList>{antminerResult(noMember), antminerResult(noMember),
                                                                     antminerResult(noMember)}
                                              << 0;
        QTest::newRow("Antminers with a null sn")
            << QList<QStringList>{antminerResult(R"("sn":null)"), antminerResult(R"("sn":null)")} << 0;
        QTest::newRow("Antminers with an empty sn")
            << QList<QStringList>{antminerResult(R"("sn":"")"), antminerResult(R"("sn":"")")} << 0;
        QTest::newRow("Antminers with serial numbers")
            << QList<QStringList>{antminerResult(R"("sn":"SN-A")"), antminerResult(R"("sn":"SN-B")")} << 2;
        // A missing item and an item without a value both have to end as no DNA.
        QTest::newRow("maker's miners without a DNA")
            << QList<QStringList>{tarsioResult(QString()), tarsioResult(QStringLiteral("DNA[]"))} << 0;
        // The maker's small units report a DNA of zeros, all of them alike.
        QTest::newRow("maker's miners with a DNA of zeros")
            << QList<QStringList>{tarsioResult(QStringLiteral("DNA[0000000000000000]")),
                                  tarsioResult(QStringLiteral("DNA[0000000000000000]"))}
            << 0;
        // Of these six miners two have an identity, SN-A and 0201aa, so two rows keep a DNA.
        QTest::newRow("a mixed farm")
            << QList<QStringList>{antminerResult(noMember), antminerResult(R"("sn":null)"), antminerResult(noMember),
                                  antminerResult(R"("sn":"SN-A")"), tarsioResult(QString()),
                                  tarsioResult(QStringLiteral("DNA[0201aa]"))}
            << 2;
    }
    void minersWithoutAnIdentityKeepARowEach()
    {
        QFETCH(QList<QStringList>, results);
        QFETCH(int, withDna);
        const QString farm = QStringLiteral("farm");
        QList<MachineLogModel> records;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const auto record =
                ScanResultParser::parse(results.at(i), QStringLiteral("127.0.0.%1").arg(i + 1), farm, {}, {});
            QVERIFY2(record.isOk(), qPrintable(record.error()));
            records.append(record.value());
        }

        // The connection is named after the data row, so each row opens its own connection and
        // with it an in-memory database of its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(QTest::currentDataTag()));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        MachineLogDao dao(db);
        // Each round clears the farm and saves the same records again, so the second one would
        // show rows that were left over or lost.
        for (int scan = 0; scan < 2; ++scan) {
            QVERIFY(dao.cleanMachineLog(farm).isOk());
            QVERIFY(dao.saveBatchMachineLog(records).isOk());
            const QList<MachineLogModel> stored = dao.getMachineLogList(farm, 1, 100).value();
            QSet<QString> addresses;
            int dnas = 0;
            for (const MachineLogModel &record : stored) {
                addresses.insert(record.ip.value_or(QString()));
                // This counts presence, not content: a miner without an identity has to be stored
                // with no DNA at all, and an empty text or a row of zeros would be counted here.
                dnas += record.dna ? 1 : 0;
            }
            // The row count shows that no rows were merged or left over, and the count of distinct
            // addresses that each row belongs to a different miner.
            QCOMPARE(stored.size(), records.size());
            QCOMPARE(addresses.size(), records.size());
            QCOMPARE(dnas, withDna);
        }
    }
};

// The QCoreApplication created here is needed by the SQL drivers, which Qt loads as plugins.
QTEST_GUILESS_MAIN(TestScanResultParser)
#include "TestScanResultParser.moc"
