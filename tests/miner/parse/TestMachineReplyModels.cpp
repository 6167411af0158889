/*
 * Pins how two models are read from JSON and written back. The version model takes only text for
 * its members, while the pool model turns scalars into text but is strict about flags. Both leave
 * optional fields without a value in some cases, and both write their fields in a fixed order
 * through toJson() and toString(). Each test parses a small literal, or fills a model by hand, and
 * looks at the result.
 */
#include <QTest>

#include "miner/model/MachinePoolModel.h"
#include "miner/model/MachineVersionModel.h"

class TestMachineReplyModels : public QObject
{
    Q_OBJECT

private slots:
    void versionTakesTextMembers()
    {
        // EXTRA is a number and still does no harm, because only the model's own keys must hold
        // text. API is absent and MAC is null, and both end up without a value.
        const auto version = MachineVersionModel::fromJson(
            nlohmann::json::parse(R"({"CGMiner":"4.11.1","MODEL":"T10","UPAPI":"2","EXTRA":5,"MAC":null})"));
        QVERIFY2(version.isOk(), qPrintable(version.error()));
        QCOMPARE(version.value().cgMiner.value_or(QString()), QStringLiteral("4.11.1"));
        QCOMPARE(version.value().model.value_or(QString()), QStringLiteral("T10"));
        QCOMPARE(version.value().upapi.value_or(QString()), QStringLiteral("2"));
        QVERIFY(!version.value().api.has_value());
        QVERIFY(!version.value().mac.has_value());
    }

    void versionRefusesAMemberThatIsNotText_data()
    {
        QTest::addColumn<QString>("json");
        // Each of the first three rows puts a wrong kind under a known key, and one such member
        // refuses the whole document. The last row is valid JSON but has no members to read.
        QTest::newRow("number") << R"({"MODEL":10})";
        QTest::newRow("flag") << R"({"API":true})";
        QTest::newRow("list") << R"({"DNA":["a"]})";
        QTest::newRow("not an object") << R"(["MODEL"])";
    }
    void versionRefusesAMemberThatIsNotText()
    {
        QFETCH(QString, json);
        QVERIFY(!MachineVersionModel::fromJson(nlohmann::json::parse(json.toStdString())).isOk());
    }

    void versionWritesBackUnderItsKeys()
    {
        MachineVersionModel version;
        version.cgMiner = QStringLiteral("4.11.1");
        version.upapi = QStringLiteral("2");
        // ordered_json keeps the order of insertion, which the text comparison below relies on;
        // plain nlohmann::json would sort the keys. Unset fields are written as null, so all
        // twelve keys appear though two are set.
        const nlohmann::ordered_json json = version.toJson();
        QCOMPARE(QString::fromStdString(json.dump()),
                 QStringLiteral(R"({"CGMiner":"4.11.1","API":null,"STM8":null,"PROD":null,"MODEL":null,)"
                                R"("HWTYPE":null,"SWTYPE":null,"VERSION":null,"LOADER":null,"DNA":null,"MAC":null,)"
                                R"("UPAPI":"2"})"));
        // The printed form uses the field names, not the JSON keys, and shows text without quotes.
        QVERIFY(version.toString().startsWith(QStringLiteral("MachineVersionModel{cgMiner: 4.11.1, api: null, ")));
        QVERIFY(version.toString().endsWith(QStringLiteral(", upapi: 2}")));
    }

    void poolTextForms_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("text");
        QTest::newRow("text unchanged") << R"("URL":"stratum+tcp://a:3333")" << "stratum+tcp://a:3333";
        QTest::newRow("whole number") << R"("URL":4512)" << "4512";
        // Numbers pass through a double, so the spelling is not kept: 295698432.0 loses its .0,
        // 0.1990 its last zero, and 1e21 is written out in full.
        QTest::newRow("whole-valued real") << R"("URL":295698432.0)" << "295698432";
        QTest::newRow("fraction") << R"("URL":0.1990)" << "0.199";
        QTest::newRow("large number without exponent") << R"("URL":1e21)" << "1000000000000000000000";
        QTest::newRow("negative") << R"("URL":-2.5)" << "-2.5";
        // An absent or null member becomes the text "null", not an empty optional:
        // value_or(QString()) would then give an empty string and the comparison would fail. The
        // version model differs here.
        QTest::newRow("absent") << R"("x":1)" << "null";
        QTest::newRow("null") << R"("URL":null)" << "null";
    }
    void poolTextForms()
    {
        QFETCH(QString, member);
        QFETCH(QString, text);
        const auto pool = MachinePoolModel::fromJson(nlohmann::json::parse("{" + member.toStdString() + "}"));
        QVERIFY2(pool.isOk(), qPrintable(pool.error()));
        QCOMPARE(pool.value().url.value_or(QString()), text);
    }

    void poolFlags_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("flag"); // -1 absent, 0 false, 1 true
        QTest::newRow("true") << R"("Stratum Active":true)" << true << 1;
        QTest::newRow("false") << R"("Stratum Active":false)" << true << 0;
        QTest::newRow("absent") << R"("POOL":0)" << true << -1;
        QTest::newRow("null") << R"("Stratum Active":null)" << true << -1;
        // Flags take JSON true and false only. Unlike text fields, they convert nothing, so 1 and
        // "true" refuse the whole pool.
        QTest::newRow("text that reads as a flag") << R"("Stratum Active":"true")" << false << -1;
        QTest::newRow("number") << R"("Stratum Active":1)" << false << -1;
        // Checks a flag other than the one the test reads, since a bad value there must refuse the
        // pool as well.
        QTest::newRow("another flag") << R"("Has GBT":"N")" << false << -1;
    }
    void poolFlags()
    {
        QFETCH(QString, member);
        QFETCH(bool, read);
        QFETCH(int, flag);
        const auto pool = MachinePoolModel::fromJson(nlohmann::json::parse("{" + member.toStdString() + "}"));
        QCOMPARE(pool.isOk(), read);
        // A refused pool has no value to look at, so the flag column is unused in those rows.
        if (!read)
            return;
        // Maps the column to the optional: -1 means no value, 0 and 1 mean a value. It is
        // dereferenced below only when one is expected.
        QCOMPARE(pool.value().stratumActive.has_value(), flag >= 0);
        if (flag >= 0)
            QCOMPARE(*pool.value().stratumActive, flag == 1);
    }

    void poolRefusesListsAndObjects()
    {
        // A list or an object has no text form, so even a text field that accepts numbers refuses
        // it. The last check does the same for a document that is a bare number.
        QVERIFY(!MachinePoolModel::fromJson(nlohmann::json::parse(R"({"User":["a"]})")).isOk());
        QVERIFY(!MachinePoolModel::fromJson(nlohmann::json::parse(R"({"User":{"a":1}})")).isOk());
        QVERIFY(!MachinePoolModel::fromJson(nlohmann::json::parse("3")).isOk());
    }

    void poolWritesBackInFieldOrder()
    {
        const auto pool = MachinePoolModel::fromJson(
            nlohmann::json::parse(R"({"POOL":1,"User":"w","Stratum Active":true,"Has GBT":false})"));
        QVERIFY(pool.isOk());
        const nlohmann::ordered_json json = pool.value().toJson();
        // Four members were given, yet all 36 keys are written. The lookups below need that,
        // because operator[] on a const document requires the key to exist.
        QCOMPARE(json.size(), std::size_t(36));
        QCOMPARE(QString::fromStdString(json.begin().key()), QStringLiteral("POOL"));
        // The number 1 was stored as text and goes back as "1", while a flag stays a JSON boolean
        // and an absent flag becomes null.
        QVERIFY(json["POOL"] == "1");
        QVERIFY(json["Stratum Active"] == true);
        QVERIFY(json["Has Vmask"].is_null());
        QCOMPARE(QString::fromStdString(std::prev(json.end()).key()), QStringLiteral("Current Block Version"));

        const QString printed = pool.value().toString();
        // An absent text field and an absent flag look the same in print: url and hasStratum both
        // show null.
        QVERIFY(printed.startsWith(QStringLiteral("MachinePoolModel{pool: 1, url: null, ")));
        QVERIFY(printed.contains(QStringLiteral(", user: w, ")));
        QVERIFY(printed.contains(QStringLiteral(", hasStratum: null, stratumActive: true, ")));
        QVERIFY(printed.contains(QStringLiteral(", hasGbt: false, ")));
        QVERIFY(printed.endsWith(QStringLiteral(", currentBlockVersion: null}")));
    }
};

// Creates no application object, so a test added here cannot count on an event loop.
QTEST_APPLESS_MAIN(TestMachineReplyModels)
#include "TestMachineReplyModels.moc"
