/*
 * Covers the small records and the number printing they share. Most checks build a record, compare
 * its printed form or JSON with a literal, and read the JSON back. The records differ in what they
 * do with absent input: a key-value pair is refused without its key, column flags fall back to
 * true, and other records hold an empty field. Members kept only in memory are checked by their
 * absence after a round trip.
 */
#include <QTest>

#include "core/model/ChangeIpModel.h"
#include "core/model/ColumnPropertiesModel.h"
#include "core/model/CustomColumnsModel.h"
#include "core/model/JsonMembers.h"
#include "core/model/KeyValueModel.h"
#include "core/model/RecordPrinter.h"
#include "core/model/ScanIpModel.h"

using nlohmann::ordered_json;

class TestSmallRecords : public QObject
{
    Q_OBJECT

private slots:
    // The value type is a template parameter: with ordered_json the value may be an array and is
    // kept as it is, with QString it is text.
    void keyValueKeepsAnyJsonValue()
    {
        const auto record = KeyValueModel<ordered_json>::fromJson(
            ordered_json::parse(R"({"key":"10.0.0.7","value":["estats","","","","tarsio"]})"));
        QVERIFY(record);
        QCOMPARE(record.value().key, QStringLiteral("10.0.0.7"));
        QVERIFY(record.value().value.is_array());
        QCOMPARE(record.value().value.size(), size_t(5));
        QCOMPARE(JsonMembers::dump(record.value().toJson()),
                 QStringLiteral(R"({"key":"10.0.0.7","value":["estats","","","","tarsio"]})"));
        // Texts inside the array print without quotes, so the three empty ones leave only their
        // separators. This record also has a space before its brace, unlike the others here.
        QCOMPARE(record.value().toString(),
                 QStringLiteral("KeyValueModel {key: 10.0.0.7, value: [estats, , , , tarsio]}"));

        const KeyValueModel<QString> text{"1", QStringLiteral(u"开灯")};
        QCOMPARE(text.toString(), QStringLiteral(u"KeyValueModel {key: 1, value: 开灯}"));
        QCOMPARE(KeyValueModel<QString>::fromJson(text.toJson()).value(), text);
    }

    // The key is required and must be text: it is neither defaulted when missing nor converted
    // from a number.
    void keyValueNeedsATextKey_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("missing key") << R"({"value":"x"})";
        QTest::newRow("number key") << R"({"key":1,"value":"x"})";
        QTest::newRow("not an object") << R"("key")";
    }

    void keyValueNeedsATextKey()
    {
        QFETCH(QString, json);
        QVERIFY(!KeyValueModel<ordered_json>::fromJson(JsonMembers::parse(json)));
    }

    void customColumnsDefaultToShown()
    {
        const Result<CustomColumnsModel> empty = CustomColumnsModel::fromJson(ordered_json::object());
        QVERIFY(empty);
        QCOMPARE(empty.value(), CustomColumnsModel());
        // The flag table gives a member pointer for each column, so a column added there is
        // checked here without further code.
        for (const CustomColumnsModel::Flag &flag : CustomColumnsModel::flags())
            QVERIFY(empty.value().*flag.member);

        // A null counts like a missing key: columnDna stays true, and only the explicit false
        // changes a flag.
        const Result<CustomColumnsModel> stored =
            CustomColumnsModel::fromJson(ordered_json::parse(R"({"columnPool":false,"columnDna":null})"));
        QVERIFY(stored);
        CustomColumnsModel expected;
        expected.columnPool = false;
        QCOMPARE(stored.value(), expected);

        const ordered_json json = expected.toJson();
        QCOMPARE(json.size(), size_t(20));
        QCOMPARE(QString::fromStdString(json.begin().key()), QStringLiteral("columnDna"));
        QCOMPARE(QString::fromStdString((--json.end()).key()), QStringLiteral("columnProtocol"));
        // The const operator[] of the library must not be asked for a missing key. Comparing with
        // a JSON false also rules out null, which is a different value.
        QVERIFY(json["columnPool"] == ordered_json(false));
        QVERIFY(expected.toString().startsWith("CustomColumnsModel{columnDna: true, columnStatus: true, "));
        QVERIFY(expected.toString().endsWith("columnPool: false, columnProtocol: true}"));
        QVERIFY(!CustomColumnsModel::fromJson(ordered_json::parse(R"({"columnTemp":"no"})")));
    }

    void scanIpJsonHasEightKeys()
    {
        ScanIpModel record;
        record.placeId = "f1";
        record.ipSegment = "10.0.0.1-20";
        record.ip = "10.0.0.7";
        record.port = 4028;
        // Set so that the checks below can show both fields missing from the printed text and from
        // the JSON.
        record.cpuType = "V410";
        record.machineType = QStringLiteral(u"蚂蚁矿机");
        QCOMPARE(record.toString(),
                 QStringLiteral("ScanIpModel{id: null, placeId: f1, ipSegment: 10.0.0.1-20, ip: 10.0.0.7, "
                                "port: 4028, targetIp: null, mask: null, gateway: null}"));
        QCOMPARE(JsonMembers::dump(record.toJson()),
                 QStringLiteral(R"({"id":null,"placeId":"f1","ipSegment":"10.0.0.1-20","ip":"10.0.0.7",)"
                                R"("port":4028,"targetIp":null,"mask":null,"gateway":null})"));
        // The in-memory fields do not travel.
        ScanIpModel expected = record;
        expected.cpuType.reset();
        expected.machineType.reset();
        QCOMPARE(ScanIpModel::fromJson(record.toJson()).value(), expected);

        // A port in quotes is refused although it could be converted, and so is a number in place
        // of an ip.
        QVERIFY(!ScanIpModel::fromJson(ordered_json::parse(R"({"port":"4028"})")));
        QVERIFY(!ScanIpModel::fromJson(ordered_json::parse(R"({"ip":10})")));
    }

    // Unset fields print as null and empty texts as nothing, so order and cpuType look different
    // in the same row. The round trip has to keep that difference too.
    void changeIpRowPrintsInTableOrder()
    {
        const ChangeIpModel row{"10.0.0.7", std::nullopt, "off", std::nullopt, "", "255.255.255.0", ""};
        QCOMPARE(row.toString(),
                 QStringLiteral("ChangeIpModel{ip: 10.0.0.7, order: null, led: off, targetIp: null, "
                                "cpuType: , mask: 255.255.255.0, gateway: }"));
        QCOMPARE(ChangeIpModel::fromJson(row.toJson()).value(), row);
    }

    // A whole number must keep its ".0", which plain number formatting would drop, giving "5" for
    // 5.0. Negative zero compares equal to zero, so its sign cannot be found with a simple
    // less-than test.
    void realNumbersPrintWithAFraction_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("printed");
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("fraction") << 5.5 << "5.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("width") << 120.0 << "120.0";
    }

    void realNumbersPrintWithAFraction()
    {
        QFETCH(double, value);
        QFETCH(QString, printed);
        QCOMPARE(RecordPrinter::print(value), printed);
    }

    // Whole numbers are accepted for a real field: the integer 80 in the JSON is read as 80.0, and
    // a width given as 50 prints as 50.0.
    void columnPropertiesPrintTheWidthAsReal()
    {
        const ColumnPropertiesModel column{true, 50};
        QCOMPARE(column.toString(), QStringLiteral("ColumnPropertiesModel{allowSorting: true, minWidth: 50.0}"));
        const Result<ColumnPropertiesModel> read =
            ColumnPropertiesModel::fromJson(ordered_json::parse(R"({"allowSorting":false,"minWidth":80})"));
        QVERIFY(read);
        QCOMPARE(read.value().minWidth, 80.0);
    }
};

// The records and the printer work without an application object.
QTEST_APPLESS_MAIN(TestSmallRecords)
#include "TestSmallRecords.moc"
