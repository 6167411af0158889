/*
 * Pins down the field table that drives MachineLogModel: 118 entries with a name, a kind and a
 * member pointer, through which a record can be filled without naming its members one by one. The
 * table order, the JSON order and the printed order are three different things; the first two
 * cover 118 names, while the printed form is shorter. Records go through toJson, directly or by
 * way of text, back into fromJson, which answers with a Result that is false when a value has the
 * wrong kind. The slots share no state and can run in any order.
 */
#include <QSet>
#include <QTest>

#include "core/model/JsonMembers.h"
#include "core/model/MachineLogModel.h"

using nlohmann::ordered_json;
using Field = MachineLogModel::Field;

namespace {

// Keeps the order of the list, since the tests compare positions as well as contents.
QStringList names(const QList<const Field *> &fields)
{
    QStringList list;
    for (const Field *field : fields)
        list.append(field->name);
    return list;
}

// Every field set to a value of its own, so a swapped or dropped field shows.
MachineLogModel filledRecord()
{
    MachineLogModel record;
    // The factor makes the later integers too wide for 32 bits: the third is 3000000021 and the
    // fifth 5000000035, so a conversion narrower than qint64 would lose digits in the round trip.
    qint64 number = 1;
    for (const Field &field : MachineLogModel::fields()) {
        // The kind decides which of the two member pointers applies to the field.
        if (field.kind == Field::Kind::Text)
            record.*field.text = field.name + QStringLiteral(u"-值");
        else
            record.*field.integer = number++ * 1000000007LL;
    }
    return record;
}

} // namespace

class TestMachineLogModel : public QObject
{
    Q_OBJECT

private slots:
    void fieldTableHasEveryFieldOnceWithItsKind()
    {
        const QList<Field> &fields = MachineLogModel::fields();
        QCOMPARE(fields.size(), 118);
        QSet<QString> seen;
        QStringList integers;
        for (const Field &field : fields) {
            QVERIFY2(!seen.contains(field.name), qPrintable(field.name));
            seen.insert(field.name);
            // Compares addresses, not contents: the lookup must return the very entry of the
            // table, so fields() has to hand out one lasting list and not a fresh copy.
            QCOMPARE(MachineLogModel::field(field.name), &field);
            if (field.kind == Field::Kind::Integer)
                integers.append(field.name);
        }
        // Listed in table order, so adding, moving or retyping an integer field means changing
        // this list too.
        QCOMPARE(integers, (QStringList{"id", "updateAt", "pool1StratumActive",
                                        "pool2StratumActive", "pool3StratumActive"}));
        QCOMPARE(fields.first().name, QStringLiteral("id"));
        QCOMPARE(fields.last().name, QStringLiteral("execType"));
        QVERIFY(!MachineLogModel::field(u"nosuch"));
    }

    void jsonOrderMovesLevelTypeAndWorker()
    {
        const QStringList order = names(MachineLogModel::jsonOrder());
        QCOMPARE(order.size(), 118);
        // A set drops duplicates, so a size that stays at 118 shows that no name comes twice.
        QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), 118);
        const qsizetype workmode = order.indexOf("workmode");
        QCOMPARE(order.mid(workmode, 8),
                 (QStringList{"workmode", "cpu", "updateAt", "type", "fanstatus", "worklevel",
                              "machineType", "cgminer"}));
        // The tail from position 118 - 9 = 109 on. Here worker comes before the network fields,
        // whereas the printed form puts it next to last.
        QCOMPARE(order.mid(order.size() - 9),
                 (QStringList{"pool3LastShareTime", "pool1StratumActive", "pool2StratumActive",
                              "pool3StratumActive", "worker", "ipProtocol", "mask", "gateway",
                              "execType"}));
        QCOMPARE(order.mid(0, 8),
                 (QStringList{"id", "placeId", "ip", "status", "when", "code", "ver", "dna"}));

        // toJson writes exactly that order.
        const ordered_json json = MachineLogModel().toJson();
        // ordered_json iterates in insertion order; the plain json type would sort the keys and
        // hide the order in which toJson wrote them.
        QStringList written;
        for (auto member = json.begin(); member != json.end(); ++member)
            written.append(QString::fromStdString(member.key()));
        QCOMPARE(written, order);
    }

    // Unset fields are written as null members and not left out, so even an empty record has its
    // 118 keys.
    void emptyRecordIsAllNull()
    {
        const MachineLogModel record;
        const ordered_json json = record.toJson();
        QCOMPARE(json.size(), size_t(118));
        for (const auto &member : json.items())
            QVERIFY2(member.value().is_null(), member.key().c_str());

        const QString printed = record.toString();
        QVERIFY(printed.startsWith("MachineLogModel{id: null, placeId: null, ip: null, "));
        QVERIFY(printed.endsWith(", execType: null, worker: null, worklevel: null}"));
        // Counts one match for a printed field: 87 of the 118 are printed and 31 are not.
        QCOMPARE(printed.count(": null"), 87);
    }

    void printedFormFollowsItsOwnOrder()
    {
        MachineLogModel record;
        record.id = 12;
        record.ip = "10.0.0.5";
        record.workmode = "1";
        record.cpu = "V410";
        record.worklevel = "0";
        // An empty text is a value of its own: it prints as nothing after the colon, where an
        // unset field prints null.
        record.status = "";
        record.pool1Url = "stratum+tcp://pool:3333";
        record.mask = "255.255.255.0";
        const QString printed = record.toString();
        QVERIFY2(printed.startsWith("MachineLogModel{id: 12, placeId: null, ip: 10.0.0.5, status: , "),
                 qPrintable(printed));
        QVERIFY(printed.contains(", atabd2: null, workmode: 1, cpu: V410, machineType: null, "
                                 "updateAt: null, type: null, fanstatus: null, execType: null, "
                                 "worker: null, worklevel: 0}"));
        // Version, pool and network fields are not printed.
        QVERIFY(!printed.contains("pool1Url"));
        QVERIFY(!printed.contains("stratum"));
        QVERIFY(!printed.contains("255.255.255.0"));
        QVERIFY(!printed.contains("cgminer"));
    }

    void jsonRoundTripKeepsEveryField()
    {
        const MachineLogModel record = filledRecord();
        const Result<MachineLogModel> direct = MachineLogModel::fromJson(record.toJson());
        QVERIFY(direct);
        QCOMPARE(direct.value(), record);

        // Through the text a worker message carries.
        const QString text = JsonMembers::dump(record.toJson());
        const Result<MachineLogModel> viaText = MachineLogModel::fromJson(JsonMembers::parse(text));
        QVERIFY(viaText);
        QCOMPARE(viaText.value(), record);
        QCOMPARE(viaText.value().machineType, QStringLiteral(u"machineType-值"));
    }

    // A missing key and an explicit null, as for dna, both leave the field empty, and neither is
    // an error.
    void fromJsonLeavesMissingKeysEmpty()
    {
        const Result<MachineLogModel> record =
            MachineLogModel::fromJson(ordered_json::parse(R"({"ip":"10.0.0.9","updateAt":5,"dna":null})"));
        QVERIFY(record);
        QCOMPARE(record.value().ip, QStringLiteral("10.0.0.9"));
        QCOMPARE(record.value().updateAt, 5);
        QVERIFY(!record.value().dna);
        QVERIFY(!record.value().id);
        QVERIFY(!record.value().execType);
    }

    // Values of the wrong kind are refused, not converted: 7 does not become text, 1.5 is not cut
    // to 1 and true is not taken for 1.
    void fromJsonRefusesWrongKinds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("number under ip") << R"({"ip":7})" << "ip";
        QTest::newRow("text under id") << R"({"id":"12"})" << "id";
        QTest::newRow("fraction under updateAt") << R"({"updateAt":1.5})" << "updateAt";
        QTest::newRow("flag under dna") << R"({"dna":true})" << "dna";
        QTest::newRow("flag under stratum") << R"({"pool1StratumActive":true})" << "pool1StratumActive";
        QTest::newRow("array, not an object") << R"(["ip"])" << "";
        // This is 2^64 - 1, which the parser holds as an unsigned integer; a plain cast to qint64
        // would give -1 in place of an error.
        QTest::newRow("too large a number") << R"({"id":18446744073709551615})" << "id";
    }

    void fromJsonRefusesWrongKinds()
    {
        QFETCH(QString, json);
        QFETCH(QString, key);
        const Result<MachineLogModel> record =
            MachineLogModel::fromJson(ordered_json::parse(json.toStdString()));
        QVERIFY(!record);
        QVERIFY2(record.error().startsWith("MachineLogModel"), qPrintable(record.error()));
        QVERIFY2(record.error().contains(key), qPrintable(record.error()));
    }

    void valueAndSetValueFollowTheKind()
    {
        MachineLogModel record;
        const Field &ip = *MachineLogModel::field(u"ip");
        const Field &updateAt = *MachineLogModel::field(u"updateAt");
        QVERIFY(record.value(ip).isNull());
        // An empty field still gives a null variant of its kind's type, so the type can be asked
        // before there is a value.
        QCOMPARE(record.value(ip).typeId(), QMetaType::QString);
        QCOMPARE(record.value(updateAt).typeId(), QMetaType::LongLong);

        // setValue converts where the variant can, so the number 42 is stored as text.
        QVERIFY(record.setValue(ip, QVariant(42)));
        QCOMPARE(record.ip, QStringLiteral("42"));
        QVERIFY(record.setValue(updateAt, QVariant(qlonglong(1700000000000))));
        QCOMPARE(record.updateAt, 1700000000000);
        // Text that is no number is refused and the earlier value stays. An invalid variant, in
        // contrast, clears the field and counts as success.
        QVERIFY(!record.setValue(updateAt, QVariant(QStringLiteral("soon"))));
        QCOMPARE(record.updateAt, 1700000000000);
        QVERIFY(record.setValue(updateAt, QVariant()));
        QVERIFY(!record.updateAt);
    }
};

// Creates no application object, as nothing here needs an event loop. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestMachineLogModel)
#include "TestMachineLogModel.moc"
