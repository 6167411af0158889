/*
 * Checks the settings records in their two text forms: the JSON that is stored and read back, and
 * the toString form meant for reading. Expected JSON is compared as whole text, so member order,
 * null members and left-out members all count. Single records go through fromJson and toJson,
 * while lists of records go through RecordListJson, which adds the array around them and fails as
 * a whole when one entry is bad. Passwords appear in the first form and must stay out of the
 * second.
 */
#include <QTest>

#include "core/model/AppSettingModel.h"
#include "core/model/JsonMembers.h"
#include "core/model/LoginCredentialsModel.h"
#include "core/model/PoolModel.h"
#include "core/model/RecordListJson.h"
#include "core/model/ScheduleModel.h"
#include "core/model/TriggerModel.h"

using nlohmann::ordered_json;

namespace {

// For short literals; parse throws on malformed text, which would end the test with an exception
// and not with a failed check.
ordered_json parsed(const char *text)
{
    return ordered_json::parse(text);
}

// The comparisons against literals rely on this text having no spaces between members and leaving
// non-ASCII characters unescaped.
QString dumped(const ordered_json &json)
{
    return JsonMembers::dump(json);
}

} // namespace

class TestSettingsRecords : public QObject
{
    Q_OBJECT

private slots:
    void documentRoundTripKeepsMemberOrder()
    {
        // Farms in "b", "a" order under networkSegment must come back in that order.
        const QString stored = QString::fromUtf8(
            R"({"usageModel":0,"fieldList":[{"order":1,"fieldName":"机房"}],)"
            R"("placeList":[{"id":"b","placeName":"B","placeDesc":null},{"id":"a","placeName":"A","placeDesc":"东"}],)"
            R"("currentPlace":{"id":"a","placeName":"A","placeDesc":"东"},)"
            R"("networkSegment":{"b":{"placeId":"b","placeName":"B old","segmentList":[{"enable":true,"segment":"10.0.0.1-20","desc":null}]},)"
            R"("a":{"placeId":"a","placeName":"A"}}})");
        // The text must come back unchanged. That covers two ways of having no value: placeDesc
        // and desc are written as null, while farm "a" has no segmentList and must not gain one.
        const Result<AppSettingModel> document = AppSettingModel::fromJson(JsonMembers::parse(stored));
        QVERIFY2(document, qPrintable(document.error()));
        QCOMPARE(dumped(document.value().toJson()), stored);

        const AppSettingModel &read = document.value();
        // The member is called networkSegmentMap, but its JSON key is networkSegment. A map sorted
        // by key would give "a", "b" here and break the comparison above as well.
        QCOMPARE(read.networkSegmentMap->keys(), (QStringList{"b", "a"}));
        // The name stored in the map stays "B old" although placeList calls the same farm "B":
        // reading does not bring the two copies into line.
        QCOMPARE(read.networkSegmentMap->find("b")->placeName, QStringLiteral("B old"));
        QVERIFY(!read.networkSegmentMap->find("a")->segmentList);
        // The current place is a full copy of a list entry, not a reference by id, so it is
        // compared by value.
        QCOMPARE(*read.currentPlace, read.placeList->at(1));
    }

    // An empty placeList is present and stays in the output as [], while the absent map, current
    // place and field list leave no key behind. Only usageModel turns into null.
    void absentMembersAreLeftOutButUsageModelIsAlwaysWritten()
    {
        const Result<AppSettingModel> document = AppSettingModel::fromJson(parsed(R"({"placeList":[]})"));
        QVERIFY(document);
        QVERIFY(!document.value().usageModel);
        QVERIFY(!document.value().networkSegmentMap);
        QVERIFY(!document.value().currentPlace);
        QCOMPARE(dumped(document.value().toJson()), QStringLiteral(R"({"usageModel":null,"placeList":[]})"));
    }

    // The printed form differs from the JSON in three ways: the map has its member name, unset
    // members such as fieldList show as null, and fieldList comes last where the JSON has it
    // second.
    void documentPrintsItsMapUnderTheFieldName()
    {
        AppSettingModel document;
        // Zero is a real value and prints as 0, unlike an unset usageModel.
        document.usageModel = 0;
        const Place farm{"f1", "My Farm", std::nullopt};
        document.placeList = QList<Place>{farm};
        document.currentPlace = farm;
        NetworkSegmentMap map;
        map.insert("f1", NetworkSegment{"f1", "My Farm", QList<Segment>{{true, "192.168.1.1-20", std::nullopt}}});
        document.networkSegmentMap = map;
        QCOMPARE(document.toString(),
                 QStringLiteral("AppSettingModel{usageModel: 0, "
                                "placeList: [Place{id: f1, placeName: My Farm, placeDesc: null}], "
                                "currentPlace: Place{id: f1, placeName: My Farm, placeDesc: null}, "
                                "networkSegmentMap: {f1: NetworkSegment{placeId: f1, placeName: My Farm, "
                                "segmentList: [Segment{enable: true, segment: 192.168.1.1-20, desc: null}]}}, "
                                "fieldList: null}"));
    }

    void poolPasswordIsWrittenButNeverPrinted()
    {
        PoolModel pool{"p1", "main", "worker.1", "stratum+tcp://a:3333", std::nullopt, std::nullopt,
                       std::nullopt};
        // Taken before a password is set. Equal text afterwards shows that not even the presence
        // of a password can be read from the printed form.
        const QString withoutPassword = pool.toString();
        QCOMPARE(dumped(pool.toJson()),
                 QStringLiteral(R"({"id":"p1","name":"main","worker":"worker.1","pool1":"stratum+tcp://a:3333",)"
                                R"("pool2":null,"pool3":null,"password":null})"));
        pool.password = "s3cr3t-x";
        QCOMPARE(pool.toString(), withoutPassword);
        QVERIFY(!pool.toString().contains("s3cr3t"));
        QCOMPARE(pool.toString(),
                 QStringLiteral("PoolModel{id: p1, name: main, worker: worker.1, "
                                "pool1: stratum+tcp://a:3333, pool2: null, pool3: null}"));
        QCOMPARE(PoolModel::fromJson(pool.toJson()).value(), pool);
    }

    // The values are given in the order id, machineType, username, password, which is also the
    // JSON order. The printed form puts username before machineType and has no trace of the
    // password, set or unset.
    void loginCredentialsPrintTheUserButNotThePassword()
    {
        const LoginCredentialsModel login{3, "1", "root", "hunter2-pw"};
        QCOMPARE(login.toString(), QStringLiteral("LoginCredentialsModel{id: 3, username: root, machineType: 1}"));
        QCOMPARE(dumped(login.toJson()),
                 QStringLiteral(R"({"id":3,"machineType":"1","username":"root","password":"hunter2-pw"})"));
        QCOMPARE(LoginCredentialsModel().toString(),
                 QStringLiteral("LoginCredentialsModel{id: null, username: null, machineType: null}"));
    }

    void scheduleListKeepsRepeatOrder()
    {
        // The schedule code is plain text to the record: it is stored beside time and repeat and
        // not worked out from them.
        const ScheduleModel schedule{"s1", "f1", "1", "07:30", QStringList{"1", "3", "7"}, 20, true,
                                     "0 30 7 * * 1,3,7"};
        const TriggerModel trigger{"t1", "f1", "2", "75.5", "1", false};
        const QString one = QStringLiteral(
            R"({"id":"s1","placeId":"f1","action":"1","time":"07:30","repeat":["1","3","7"],)"
            R"("count":20,"enable":true,"scheduleCode":"0 30 7 * * 1,3,7"})");
        // The same record twice: the list keeps duplicates and puts a bare comma between entries.
        const QString schedules = RecordListJson<ScheduleModel>::write({schedule, schedule});
        QCOMPARE(schedules, "[" + one + "," + one + "]");
        const Result<QList<ScheduleModel>> read = RecordListJson<ScheduleModel>::read(schedules);
        QVERIFY(read);
        QCOMPARE(read.value(), (QList<ScheduleModel>{schedule, schedule}));
        QCOMPARE(read.value().first().repeat, (QStringList{"1", "3", "7"}));
        QCOMPARE(schedule.toString(),
                 QStringLiteral("ScheduleModel{id: s1, placeId: f1, action: 1, time: 07:30, repeat: [1, 3, 7], "
                                "count: 20, enable: true, scheduleCode: 0 30 7 * * 1,3,7}"));

        // Goes through write and read without fixing the JSON text, so this shows that the two
        // agree but not what the keys are called.
        const Result<QList<TriggerModel>> triggers =
            RecordListJson<TriggerModel>::read(RecordListJson<TriggerModel>::write({trigger}));
        QVERIFY(triggers);
        QCOMPARE(triggers.value(), QList<TriggerModel>{trigger});
    }

    // Missing members are allowed, so the preset with just id and name is readable. The row with a
    // good first entry and a bad second one shows that no partial list is returned.
    void listDocuments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("count");
        QTest::newRow("empty text is an empty list") << "" << true << 0;
        QTest::newRow("empty array") << "[]" << true << 0;
        QTest::newRow("one preset") << R"([{"id":"p","name":"n"}])" << true << 1;
        QTest::newRow("malformed") << R"([{"id":)" << false << 0;
        QTest::newRow("object, not an array") << R"({"id":"p"})" << false << 0;
        QTest::newRow("entry of the wrong kind") << R"([{"id":"p"},{"name":5}])" << false << 0;
        QTest::newRow("entry that is no object") << R"(["p"])" << false << 0;
    }

    void listDocuments()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(int, count);
        const Result<QList<PoolModel>> pools = RecordListJson<PoolModel>::read(text);
        QCOMPARE(pools.isOk(), readable);
        // The count matters for readable rows alone; a failed read has no list to measure, and the
        // 0 in those rows is just a filler.
        if (readable)
            QCOMPARE(pools.value().size(), count);
    }

    // Kinds must match exactly at any depth the rows reach: "yes" and 1 are no flags, "1,2" is not
    // split into a list, and one number among the texts of repeat spoils the record.
    void wrongKindsFailTheRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::newRow("usageModel as text") << "AppSettingModel" << R"({"usageModel":"0"})";
        QTest::newRow("placeList as object") << "AppSettingModel" << R"({"placeList":{}})";
        QTest::newRow("networkSegment as array") << "AppSettingModel" << R"({"networkSegment":[]})";
        QTest::newRow("segment enable as text") << "AppSettingModel"
                                                << R"({"networkSegment":{"f":{"segmentList":[{"enable":"yes"}]}}})";
        QTest::newRow("currentPlace id as number") << "AppSettingModel" << R"({"currentPlace":{"id":1}})";
        QTest::newRow("document as array") << "AppSettingModel" << R"([])";
        QTest::newRow("trigger enable as number") << "TriggerModel" << R"({"enable":1})";
        QTest::newRow("schedule repeat as text") << "ScheduleModel" << R"({"repeat":"1,2"})";
        QTest::newRow("schedule repeat with a number") << "ScheduleModel" << R"({"repeat":["1",2]})";
        QTest::newRow("schedule count as fraction") << "ScheduleModel" << R"({"count":2.5})";
        QTest::newRow("login id as text") << "LoginCredentialsModel" << R"({"id":"1"})";
    }

    // The error must begin with the name of the outer record, even when the wrong value lies
    // deeper, as the segment's enable flag does within the map of AppSettingModel.
    void wrongKindsFailTheRecord()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        const ordered_json value = JsonMembers::parse(json);
        QString error;
        // The last branch takes any name not tested before it, so rows for a further record need a
        // branch of their own here.
        if (record == "AppSettingModel")
            error = AppSettingModel::fromJson(value).error();
        else if (record == "TriggerModel")
            error = TriggerModel::fromJson(value).error();
        else if (record == "ScheduleModel")
            error = ScheduleModel::fromJson(value).error();
        else
            error = LoginCredentialsModel::fromJson(value).error();
        QVERIFY2(error.startsWith(record), qPrintable(error));
    }
};

// Plain conversions between records and text need no event loop, so no application object is made.
QTEST_APPLESS_MAIN(TestSettingsRecords)
#include "TestSettingsRecords.moc"
