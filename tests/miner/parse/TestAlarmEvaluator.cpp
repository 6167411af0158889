/*
 * Feeds AlarmEvaluator small hand-made records, pool users and triggers, and compares the text of
 * alarm marks it returns, or its failure. Table rows hold plain texts, and the helpers turn them
 * into optionals, user lists and trigger objects before the call. A pool trigger can add a "1" for
 * the users and a "1" for the addresses, a met temperature condition adds a "2", and the marks
 * follow the order of the triggers. Two direct tests cover presets that share a name and the
 * helper that looks up strings in a list.
 */
#include <QTest>

#include "miner/alarm/AlarmEvaluator.h"

namespace {

// Differs from the empty text on purpose: an absent temperature and an empty one are separate
// cases with rows of their own.
const QString absent = QStringLiteral("<absent>");
const QString failure = QStringLiteral("<failure>");

// Needed next to the empty list: a reply that lists no pool raises both pool marks, a reply that
// was not read raises none.
const QString noReply = QStringLiteral("<no pools reply>");

std::optional<QString> given(const QString &text)
{
    return text == absent ? std::nullopt : std::optional<QString>(text);
}

// The users of the pools the reply listed; {noReply}: no pools reply was read.
ListedPools listed(const QStringList &users)
{
    // The match is on the whole one-element list, so an empty list goes on to the line below and
    // becomes three absent users.
    if (users == QStringList{noReply})
        return std::nullopt;
    // Short lists are padded with the absent text: {"w", "w"} gives w, w and no third user.
    return PoolUsers{given(users.value(0, absent)), given(users.value(1, absent)), given(users.value(2, absent))};
}

// "1:name" a pool trigger for that preset, "1" one without a value; "2:condition:value" a
// temperature trigger, "2" one without value and condition; anything else another attribute.
QList<TriggerModel> triggersOf(const QStringList &codes)
{
    // The order of the codes is kept, because the expected marks depend on it.
    QList<TriggerModel> triggers;
    for (const QString &code : codes) {
        // Splitting an empty code still yields one empty part, so parts[0] exists for every code.
        const QStringList parts = code.split(QLatin1Char(':'));
        TriggerModel trigger;
        trigger.placeId = QStringLiteral("farm");
        trigger.enable = true;
        trigger.attribute = parts[0];
        // The bare code "1" leaves the value as the model sets it up, which the row without a
        // preset name relies on.
        if (parts[0] == QLatin1String("1") && parts.size() > 1)
            trigger.triggerValue = parts[1];
        // Both parts are needed: "2:1:80" sets condition 1 and limit 80, while "2" or "2:1" sets
        // neither.
        if (parts[0] == QLatin1String("2") && parts.size() > 2) {
            trigger.triggerCondition = parts[1];
            trigger.triggerValue = parts[2];
        }
        if (parts[0] != QLatin1String("1") && parts[0] != QLatin1String("2"))
            trigger.triggerValue = parts.value(1);
        triggers.append(trigger);
    }
    return triggers;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row of the slot with the same
// name plus _data.
class TestAlarmEvaluator : public QObject
{
    Q_OBJECT

private slots:
    void alarmString_data()
    {
        QTest::addColumn<QStringList>("triggers");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QString>("presetWorker");
        QTest::addColumn<QString>("alarm");

        // These addresses and users agree with the preset "main" built in alarmString(), so a row
        // changes just the part it is about.
        const QStringList urls{"a", "b", "c"};
        const QStringList users{"w", "w", "w"};
        const QStringList noUrls{absent, absent, absent};
        const QStringList noUsers{absent, absent, absent};

        QTest::newRow("no trigger") << QStringList{} << "85" << urls << users << "w" << "";
        QTest::newRow("no trigger, no pools") << QStringList{} << absent << noUrls << noUsers << "w" << "";
        // The addresses are compared as a set of texts, not position by position: c, a, b agrees
        // with the preset's a, b, c.
        QTest::newRow("pools as preset, any order") << QStringList{"1:main"} << "85" << QStringList{"c", "a", "b"}
                                                    << users << "w" << "";
        // The user must equal the worker as a whole. Three users differ here, yet the trigger adds
        // one mark, not three.
        QTest::newRow("users with the address suffix") << QStringList{"1:main"} << "85" << urls
                                                       << QStringList{"w.10x0x0x1", "w.10x0x0x1", "w.10x0x0x1"}
                                                       << "w" << "1";
        QTest::newRow("one user differs") << QStringList{"1:main"} << "85" << urls << QStringList{"w", "w", "v"}
                                          << "w" << "1";
        // An absent user counts as a mismatch; the addresses still agree, so a single mark is
        // left.
        QTest::newRow("no users") << QStringList{"1:main"} << "85" << urls << noUsers << "w" << "1";
        QTest::newRow("URLs compared exactly") << QStringList{"1:main"} << "85" << QStringList{"A", "b", "c"}
                                               << users << "w" << "1";
        // One mark stands for the users and one for the addresses, both written as "1".
        QTest::newRow("users and URLs") << QStringList{"1:main"} << "85" << QStringList{"a", "b", "x"}
                                        << QStringList{"v", "v", "v"} << "w" << "11";
        QTest::newRow("temperature then pool") << QStringList{"2:1:80", "1:main"} << "85" << urls
                                               << QStringList{"v", "v", "v"} << "w" << "21";
        QTest::newRow("temperature then pool, both marks") << QStringList{"2:1:80", "1:main"} << "85"
                                                           << QStringList{"a", "b", "x"} << QStringList{"v", "v", "v"}
                                                           << "w" << "211";
        // With 85 against 80, "greater" and "not equal" are met and "less" is not, which makes two
        // marks from three triggers.
        QTest::newRow("each trigger adds its own marks") << QStringList{"2:1:80", "2:4:80", "2:2:80"} << "85" << urls
                                                         << users << "w" << "22";
        // What the miner does not report fails nothing: a pool it did not list matches
        // neither the worker nor an address, and without a pools reply there is nothing to
        // compare, while the temperature marks stay.
        QTest::newRow("two pools listed") << QStringList{"2:1:80", "1:main", "2:4:80"} << "85"
                                          << QStringList{"a", "b", absent} << QStringList{"w", "w"} << "w" << "2112";
        QTest::newRow("one foreign pool") << QStringList{"2:1:80", "1:main"} << "85" << QStringList{"x", absent, absent}
                                          << QStringList{"v"} << "w" << "211";
        // Compare with the next row: here a reply came and named no pool, so users and addresses
        // both mismatch.
        QTest::newRow("no pool listed") << QStringList{"1:main"} << "85" << noUrls << QStringList{} << "w" << "11";
        QTest::newRow("no pools reply") << QStringList{"2:1:80", "1:main", "2:4:80"} << "85" << noUrls
                                        << QStringList{noReply} << "w" << "22";
        // A preset name that is not found is no failure, unlike a trigger that has no name at all.
        QTest::newRow("unknown preset adds nothing") << QStringList{"1:other"} << "85" << noUrls << noUsers << "w"
                                                     << "";
        QTest::newRow("other attribute adds nothing") << QStringList{"3:x"} << "85" << noUrls << noUsers << "w" << "";
        QTest::newRow("absent temperature skips the trigger") << QStringList{"2:1:80"} << absent << urls << users
                                                              << "w" << "";
        // A sensor that is not there leaves the empty text: no condition is met, nor does the
        // evaluation fail, and the later triggers still count.
        QTest::newRow("empty temperature skips every condition")
            << QStringList{"2:1:80", "2:2:80", "2:3:80", "2:4:80", "1:main"} << "" << urls << QStringList{"v", "v", "v"}
            << "w" << "1";
        // An Antminer that sends no ambient temperature: its text form "null" is no reading either.
        QTest::newRow("temperature null skips every condition")
            << QStringList{"2:1:80", "2:2:80", "2:3:80", "2:4:80", "1:main"} << "null" << urls << QStringList{"v", "v", "v"}
            << "w" << "1";

        // The condition codes are 1 for greater, 2 for less, 3 for equal and 4 for not equal, with
        // the reading on the left and the limit on the right.
        QTest::newRow("85 > 80") << QStringList{"2:1:80"} << "85" << urls << users << "w" << "2";
        QTest::newRow("85 < 80") << QStringList{"2:2:80"} << "85" << urls << users << "w" << "";
        QTest::newRow("85 = 80") << QStringList{"2:3:80"} << "85" << urls << users << "w" << "";
        QTest::newRow("85 != 80") << QStringList{"2:4:80"} << "85" << urls << users << "w" << "2";
        // The comparison is strict, so a reading equal to the limit raises nothing.
        QTest::newRow("85 > 85") << QStringList{"2:1:85"} << "85" << urls << users << "w" << "";
        QTest::newRow("85 = 85") << QStringList{"2:3:85"} << "85" << urls << users << "w" << "2";
        // Reading and limit are compared as numbers; as texts "85" and "85.0" would differ.
        QTest::newRow("85 = 85.0") << QStringList{"2:3:85.0"} << "85" << urls << users << "w" << "2";
        QTest::newRow("85 != 85") << QStringList{"2:4:85"} << "85" << urls << users << "w" << "";
        QTest::newRow("85 < 90") << QStringList{"2:2:90"} << "85" << urls << users << "w" << "2";
        QTest::newRow("85 != 90") << QStringList{"2:4:90"} << "85" << urls << users << "w" << "2";
        // 85 °F is (85 - 32) * 5 / 9 = 29.44 °C, a limit with a fraction against a whole reading.
        QTest::newRow("30 > 29.44 (85 F)") << QStringList{"2:1:29.44"} << "30" << urls << users << "w" << "2";
        QTest::newRow("unknown condition") << QStringList{"2:9:80"} << "85" << urls << users << "w" << "";

        QTest::newRow("pool trigger without a preset name") << QStringList{"1"} << "85" << urls << users << "w"
                                                            << failure;
        // The preset is found by its name, but without a worker there is nothing to compare the
        // users with, and that is a failure instead of a mark.
        QTest::newRow("preset without a worker") << QStringList{"1:main"} << "85" << urls << users << absent
                                                 << failure;
        QTest::newRow("temperature trigger without a limit") << QStringList{"2"} << "85" << urls << users << "w"
                                                             << failure;
        // Not-a-number is unequal to every number, so a bare comparison under condition 4 would
        // raise a mark; the row demands a failure.
        QTest::newRow("nan temperature") << QStringList{"2:4:80"} << "nan" << urls << users << "w" << failure;
        QTest::newRow("limit not a number") << QStringList{"2:1:hot"} << "85" << urls << users << "w" << failure;
        // The first trigger alone would give "2"; the failing second one replaces the whole
        // result.
        QTest::newRow("a failure loses earlier marks") << QStringList{"2:1:80", "2:1:hot"} << "85" << urls << users
                                                       << "w" << failure;
    }
    void alarmString()
    {
        QFETCH(QStringList, triggers);
        QFETCH(QString, temp);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, users);
        QFETCH(QString, presetWorker);
        QFETCH(QString, alarm);

        MachineLogModel record;
        record.temp = given(temp);
        // The addresses are indexed directly, so a row must give three of them, with the absent
        // text for a gap. The users may be fewer.
        record.pool1Url = given(urls[0]);
        record.pool2Url = given(urls[1]);
        record.pool3Url = given(urls[2]);
        // Stands first in the list with another name, worker and addresses: taking the first
        // preset without looking at its name would raise marks in rows that expect none.
        const PoolModel otherPreset{QStringLiteral("p0"), QStringLiteral("spare"), QStringLiteral("x"),
                                    QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3"), std::nullopt};
        const PoolModel preset{QStringLiteral("p1"), QStringLiteral("main"), given(presetWorker), QStringLiteral("a"),
                               QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("secret")};

        const auto result =
            AlarmEvaluator::parseException(record, listed(users), triggersOf(triggers), {otherPreset, preset});
        if (alarm == failure) {
            // A failure must also carry a text.
            QVERIFY(!result.isOk());
            QVERIFY(!result.error().isEmpty());
        } else {
            QVERIFY2(result.isOk(), qPrintable(result.error()));
            QCOMPARE(result.value(), alarm);
        }
    }

    void firstPresetOfTheNameCounts()
    {
        MachineLogModel record;
        record.pool1Url = QStringLiteral("a");
        record.pool2Url = QStringLiteral("b");
        record.pool3Url = QStringLiteral("c");
        const PoolModel first{QStringLiteral("p1"), QStringLiteral("main"), QStringLiteral("w"), QStringLiteral("a"),
                              QStringLiteral("b"), QStringLiteral("c"), std::nullopt};
        // The copy differs in the worker alone, so the users' mark tells which of the two presets
        // was taken.
        PoolModel second = first;
        second.worker = QStringLiteral("other");
        const QString w = QStringLiteral("w");
        const auto result = AlarmEvaluator::parseException(record, PoolUsers{w, w, w}, triggersOf({"1:main"}), {first, second});
        QVERIFY(result.isOk());
        // The users are w as in the first preset; had the second one counted, the result would be
        // "1".
        QCOMPARE(result.value(), QString());
    }

    void checkStringsInDefaults()
    {
        // The check goes one way: the first list must be contained in the second, which may hold
        // more and in another order.
        QVERIFY(AlarmEvaluator::checkStringsInDefaults({"a", "b"}, {"b", "a", "z"}));
        // Repeated texts are not counted, so one "a" in the second list covers both.
        QVERIFY(AlarmEvaluator::checkStringsInDefaults({"a", "a"}, {"a"}));
        QVERIFY(!AlarmEvaluator::checkStringsInDefaults({"a", "b"}, {"a"}));
        // An empty first list has nothing that could be missing.
        QVERIFY(AlarmEvaluator::checkStringsInDefaults({}, {}));
    }
};

// The tests need no window system. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestAlarmEvaluator)
#include "TestAlarmEvaluator.moc"
