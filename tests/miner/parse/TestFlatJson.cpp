/*
 * Compares FlatJson, a reader that may decline a text, with the general reader behind
 * JsonText::decode. Each text goes to the flat read first. If it is declined, nothing is compared;
 * if it is taken, the general reader must accept it too, and both results are walked side by side.
 * The texts are a table of hand-picked edge cases, each with the expected answer, and a real reply
 * damaged at random, where only agreement and a rough share of taken texts are required.
 */
#include <QRandomGenerator>
#include <QTest>

#include "miner/parse/FlatJson.h"
#include "miner/parse/JsonText.h"
#include "miner/parse/ParseTestData.h"

namespace {

// The flat read and the general reader's document hold the same values: same kinds, lists
// entry by entry, each key's (last) value, and scalars of the same number type and value.
bool same(const FlatJson::Value *flat, const nlohmann::json &json, QString &where)
{
    // Notes the reason and returns false in one step. Outer calls pass a nested false up without
    // touching where, so the innermost difference is the one reported.
    const auto differ = [&where](const QString &what) {
        where = what;
        return false;
    };
    switch (flat->kind) {
    case FlatJson::Kind::List: {
        // Equal sizes are settled before the walk below, which advances both sides together and
        // checks no end on the flat side.
        if (!json.is_array() || static_cast<std::size_t>(flat->size) != json.size())
            return differ(QStringLiteral("list"));
        const FlatJson::Value *entry = FlatJson::first(flat);
        for (const nlohmann::json &value : json) {
            if (!same(entry, value, where))
                return false;
            // Steps over the whole entry, nested lists and objects included, to its next sibling.
            entry = FlatJson::next(entry);
        }
        return true;
    }
    case FlatJson::Kind::Object: {
        if (!json.is_object())
            return differ(QStringLiteral("object"));
        for (const auto &[key, value] : json.items()) {
            // Looked up by key, so the two sides may hold their members in different orders.
            const FlatJson::Value *member = FlatJson::member(flat, QLatin1StringView(key.data(), static_cast<qsizetype>(key.size())));
            if (member == nullptr)
                return differ(QStringLiteral("member ") + QString::fromStdString(key) + QStringLiteral(" missing"));
            if (!same(member, value, where))
                return false;
        }
        // And no key of the flat read is missing from the document.
        const FlatJson::Value *key = FlatJson::first(flat);
        // A key and its value lie next to each other: for {"a":1,"b":2} the walk starts at a, key
        // + 1 is the value 1, and next() from there lands on b.
        for (qint32 i = 0; i < flat->size; ++i) {
            if (!json.contains(QStringView(key->text, key->length).toLatin1().toStdString()))
                return differ(QStringLiteral("extra member"));
            key = FlatJson::next(key + 1);
        }
        return true;
    }
    default: {
        const nlohmann::json scalar = FlatJson::scalar(*flat);
        // The type is compared as well as the text because nlohmann prints a signed 0 and an
        // unsigned 0 alike. The text is compared instead of using ==, which would treat 1 and 1.0,
        // or 0.0 and -0.0, as equal.
        if (scalar.type() != json.type() || scalar.dump() != json.dump())
            return differ(QString::fromStdString(scalar.dump()) + QStringLiteral(" instead of ")
                          + QString::fromStdString(json.dump()));
        return true;
    }
    }
}

// The flat read never takes a text the general reader refuses, and what it takes it reads the same.
void checkAgainstTheGeneralReader(const QString &text, bool &plain)
{
    // A declined text is not a failure here; plain carries the answer back for the caller to
    // judge. A failing QVERIFY2 leaves only this function, so callers must ask
    // QTest::currentTestFailed() before going on.
    FlatJson flat;
    plain = flat.read(text);
    if (!plain)
        return;
    const auto json = JsonText::decode(text);
    QVERIFY2(json.isOk(), qPrintable(QStringLiteral("taken, but not JSON: ") + text.left(200)));
    QString where;
    QVERIFY2(same(flat.root(), json.value(), where), qPrintable(where + QStringLiteral(" in ") + text.left(200)));
}

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A list of one text holding every printable ASCII character that needs no escape.
QString printableText()
{
    // The loop runs from 0x20 to 0x7e, 95 characters, of which 93 remain after the two exceptions.
    QString text = QStringLiteral("[\"");
    // All but the quote (0x22) and the backslash (0x5c).
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        if (c != 0x22 && c != 0x5c)
            text += QChar(c);
    }
    return text + QStringLiteral("\"]");
}

} // namespace

class TestFlatJson : public QObject
{
    Q_OBJECT

private slots:
    void readsAsTheGeneralReaderDoes_data()
    {
        QTest::addColumn<QString>("text");
        // True when the flat read must take the text. A false row checks only that it declines,
        // since the general reader is not asked then.
        QTest::addColumn<bool>("plain");

        QTest::newRow("statistics reply") << parseFixture(QStringLiteral("antminer_stats.json")) << true;
        QTest::newRow("pools reply") << parseFixture(QStringLiteral("antminer_pools.json")) << true;
        QTest::newRow("blanks everywhere") << " \t\r\n{ \"a\" : [ 1 , { } , [ ] , \"\" ] , \"b\" :null }\n" << true;
        QTest::newRow("a scalar alone") << "42" << true;
        QTest::newRow("flags and null") << R"([true,false,null])" << true;
        // The general document keeps a as [3], so the flat lookup of a must also find [3] and not
        // the earlier 1.
        QTest::newRow("equal keys: the last one counts") << R"({"a":1,"b":2,"a":[3]})" << true;
        QTest::newRow("deep but plain") << repeated("[", 500) + repeated("]", 500) << true;
        QTest::newRow("unsigned, signed and zero") << R"([0,-0,7,-7,-0.0,0.0,1.0])" << true;
        // The largest unsigned value, 2^64-1, then the largest and smallest signed ones, 2^63-1
        // and -2^63. The next row goes one past the first and the last of them.
        QTest::newRow("64-bit edges")
            << R"([18446744073709551615,9223372036854775807,-9223372036854775808])" << true;
        QTest::newRow("whole numbers past 64 bits become doubles")
            << R"([18446744073709551616,-9223372036854775809,1234567890123456789012345678901234567890])" << true;
        QTest::newRow("fractions and exponents")
            << R"([104123.45,0.1,1e5,1E-05,2.5e+10,-3.25E2,123456789.123456789e-12,5e-99,9e99])" << true;
        QTest::newRow("every printable character in a text") << printableText() << true;

        // Declined: valid JSON left to the general reader.
        QTest::newRow("an escape") << "{\"a\":\"x\\\"y\"}" << false;
        QTest::newRow("a unicode escape") << "[\"\\u0041\"]" << false;
        QTest::newRow("text beyond ASCII") << u"[\"温度\"]"_qs << false;
        QTest::newRow("byte order mark") << u"\uFEFF[1]"_qs << false;
        QTest::newRow("delete character") << "[\"\x7f\"]" << false;
        // Two exponent digits, as in 5e-99 and 9e99 above, are still taken.
        QTest::newRow("three exponent digits") << "[1e400]" << false;
        // One character past the 40-digit number that is taken above, so the two rows pin the
        // limit from both sides.
        QTest::newRow("41 characters") << "[" + repeated("1", 41) + "]" << false;
        // Joined from pieces because a plain char literal would end at the nul when it becomes a
        // QString.
        QTest::newRow("a nul character, where the general reader stops")
            << QStringLiteral("[1]") + QChar(u'\0') + QStringLiteral("x") << false;
        // 512 * 1024 pairs of two characters are exactly 1 MiB; the brackets and the last 0 add
        // three more.
        QTest::newRow("longer than 1 MiB") << "[" + repeated("0,", 512 * 1024) + "0]" << false;

        // Refused by both.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << " \n" << false;
        QTest::newRow("open object") << "{" << false;
        QTest::newRow("open list") << "[1," << false;
        QTest::newRow("trailing comma") << "[1,]" << false;
        QTest::newRow("member without value") << R"({"a":})" << false;
        QTest::newRow("member without colon") << R"({"a" 1})" << false;
        QTest::newRow("number as key") << R"({1:2})" << false;
        QTest::newRow("missing comma") << "[1 2]" << false;
        QTest::newRow("leading zero") << "[01]" << false;
        QTest::newRow("bare point") << "[1.]" << false;
        QTest::newRow("point first") << "[.5]" << false;
        QTest::newRow("minus alone") << "[-]" << false;
        QTest::newRow("plus sign") << "[+1]" << false;
        QTest::newRow("empty exponent") << "[1e]" << false;
        QTest::newRow("cut word") << "[tru]" << false;
        QTest::newRow("word run on") << "[nullx]" << false;
        QTest::newRow("NaN") << "[NaN]" << false;
        QTest::newRow("open text") << "[\"abc" << false;
        QTest::newRow("line feed in a text") << "[\"a\nb\"]" << false;
        QTest::newRow("a second value") << "{}{}" << false;
        QTest::newRow("garbage after the value") << "[1]x" << false;
        QTest::newRow("wrong closer") << R"({"a":1])" << false;
        QTest::newRow("lone surrogate") << QStringLiteral("[\"") + QChar(0xd800) + QStringLiteral("\"]") << false;
        QTest::newRow("deeply open") << repeated("[", 100000) << false;
        QTest::newRow("truncated reply") << parseFixture(QStringLiteral("antminer_stats.json")).chopped(3) << false;
    }
    void readsAsTheGeneralReaderDoes()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        bool taken = false;
        checkAgainstTheGeneralReader(text, taken);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(taken, plain);
    }

    // Thousands of damaged replies: cut, doubled, swapped or foreign characters anywhere.
    void damagedRepliesAreNeverReadOtherwise()
    {
        const QString reply = parseFixture(QStringLiteral("antminer_stats.json"));
        const QString alphabet = QStringLiteral("{}[],:\"-+.eE0123456789 \ntruefalsnul\\x");
        // The fixed seed gives the same damage on every run, so a failure can be repeated and the
        // count checked at the end stays stable.
        QRandomGenerator random(4028);
        int plain = 0;
        for (int round = 0; round < 3000; ++round) {
            QString text = reply;
            // One to three changes, as bounded(3) gives 0, 1 or 2.
            const int changes = 1 + static_cast<int>(random.bounded(3));
            for (int i = 0; i < changes; ++i) {
                // The size is read anew for each change because removing and inserting alter it.
                // The upper bound is exclusive, so the position is always an existing character.
                const qsizetype at = random.bounded(text.size());
                const QChar c = alphabet[random.bounded(alphabet.size())];
                switch (random.bounded(3)) {
                case 0:
                    text.remove(at, 1);
                    break;
                case 1:
                    text.insert(at, c);
                    break;
                default:
                    text[at] = c;
                    break;
                }
            }
            bool taken = false;
            checkAgainstTheGeneralReader(text, taken);
            // Stops at the first disagreement instead of running the remaining rounds on a test
            // that has already failed.
            if (QTest::currentTestFailed())
                return;
            // Of 3000 rounds, more than 300 and fewer than 2700 must be taken, so each outcome
            // needs over a tenth of them.
            plain += taken ? 1 : 0;
        }
        // Both kinds come up often, so both sides of the comparison are exercised.
        QVERIFY2(plain > 300 && plain < 2700, qPrintable(QString::number(plain)));
    }
};

// Runs with a QCoreApplication but no GUI. The moc include that follows is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFlatJson)
#include "TestFlatJson.moc"
