/*
 * Checks the parser that turns a miner's statistics reply into a MachineLogModel, along with the
 * helpers for Antminer temperatures and fans. Rows with written-out values cover a stored reply
 * and small made-up ones. A second kind of check searches a reply with one regular expression per
 * field, taken from patternTable, and demands the same result from the parser; it runs over the
 * stored reply, repeatable random ones and texts with unusual characters. Without two readable
 * rates, GHSspd and GHSavg, parse gives an error instead of a record, so the tests of other fields
 * put both into their replies.
 */
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <limits>
#include <memory>

#include "core/util/DecimalText.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/parse/ParseTestData.h"

namespace {

// The minimum a statistics reply needs to give a record.
const QString rates = QStringLiteral("GHSspd[1000] GHSavg[2000] ");

// A misspelt field name ends the run through qFatal, because returning an empty text would let a
// row that expects "" pass without testing anything.
QString fieldText(const MachineLogModel &record, const QString &name)
{
    const MachineLogModel::Field *field = MachineLogModel::field(name);
    if (field == nullptr)
        qFatal("no field %s", qPrintable(name));
    // An absent value and an empty text both come out as an empty string. A test that has to tell
    // them apart reads the field itself, as missingItemsGiveEmptyTexts does.
    return record.value(*field).toString();
}

// Every statistics field with the pattern that defines it, written out here on their own so
// the parser's single pass over the reply is checked against plain first-match searches.
const QList<std::pair<const char *, const char *>> &patternTable()
{
    // Built once at the first call and kept, so the returned reference stays valid. The second
    // member of a pair is either a whole regular expression, known by its leading "(?", or a bare
    // tag that patternOf expands.
    static const QList<std::pair<const char *, const char *>> table = [] {
        // The lookbehind keeps the tag out of the match, so the match is the value alone. The
        // blank before HW keeps DHW[1] from supplying hw. The power level takes one blank after
        // its tag and then everything up to a bracket or the end of the text.
        QList<std::pair<const char *, const char *>> rows{
            {"status", "(?<=STATUS=)[A-Z]+"},
            {"when", "(?<=When=)\\d+"},
            {"code", "(?<=Code=)\\d+"},
            {"hw", "(?<= HW\\[)[^\\[\\]]+(?=\\])"},
            {"worklevel", "(?<=--power-level\\s)[^\\[\\]]+(?=)"},
        };
        // Tag and bracket have to touch, so MW does not match MW0[...]. Nothing is asked of what
        // stands before the tag, so Temp also matches the end of ITemp.
        const QList<std::pair<const char *, const char *>> items{
            {"ver", "Ver"}, {"dna", "DNA"}, {"memfree", "MEMFREE"}, {"netfail", "NETFAIL"},
            {"systemstatu", "SYSTEMSTATU"}, {"elapsed", "Elapsed"}, {"bootby", "BOOTBY"}, {"lw", "LW"},
            {"mh", "MH"}, {"dhw", "DHW"}, {"dh", "DH"}, {"temp", "Temp"}, {"tmax", "TMax"}, {"tavg", "TAvg"},
            {"fan1", "Fan1"}, {"fan2", "Fan2"}, {"fan3", "Fan3"}, {"fan4", "Fan4"}, {"fanr", "FanR"},
            {"vo", "Vo"}, {"ps", "PS"}, {"pll0", "PLL0"}, {"pll1", "PLL1"}, {"pll2", "PLL2"},
            {"ghsspd", "GHSspd"}, {"dhspd", "DHspd"}, {"ghsmm", "GHSmm"}, {"ghsavg", "GHSavg"}, {"wu", "WU"},
            {"freq", "Freq"}, {"led", "Led"}, {"mghs", "MGHS"}, {"mtmax", "MTmax"}, {"mtavg", "MTavg"},
            {"ta", "TA"}, {"core", "Core"}, {"cpu", "CPU"}, {"ping", "PING"}, {"pows", "POWS"},
            {"eeprom", "EEPROM"}, {"hashs", "HASHS"}, {"pools", "POOLS"}, {"softoff", "SoftOFF"},
            {"echu", "ECHU"}, {"ecmm", "ECMM"}, {"sf0", "SF0"}, {"sf1", "SF1"}, {"sf2", "SF2"},
            {"pvtT0", "PVT_T0"}, {"pvtT1", "PVT_T1"}, {"pvtT2", "PVT_T2"}, {"pvtV0", "PVT_V0"},
            {"pvtV1", "PVT_V1"}, {"pvtV2", "PVT_V2"}, {"mw", "MW"}, {"mw0", "MW0"}, {"mw1", "MW1"},
            {"mw2", "MW2"}, {"crc", "CRC"}, {"facopts0", "FACOPTS0"}, {"facopts1", "FACOPTS1"},
            {"facopts2", "FACOPTS2"}, {"ataopts0", "ATAOPTS0"}, {"ataopts1", "ATAOPTS1"},
            {"ataopts2", "ATAOPTS2"}, {"adj", "ADJ"}, {"cop", "COP"}, {"mpo", "MPO"}, {"mvl", "MVL"},
            {"atabd0", "ATABD0"}, {"atabd1", "ATABD1"}, {"atabd2", "ATABD2"}, {"workmode", "WORKMODE"},
        };
        for (const auto &[field, tag] : items)
            rows.append(std::pair<const char *, const char *>(field, tag));
        return rows;
    }();
    return table;
}

QString itemPattern(const QString &tag)
{
    // For Temp this gives (?<=Temp\[)[^\[\]]+(?=\]). The value needs at least one character and no
    // bracket, so in "Temp[] Temp[3[ Temp[41]" the first two items fail and 41 is found. The tag
    // goes in unescaped, which works because the tags consist of letters, digits and underscores.
    return QStringLiteral("(?<=") + tag + QStringLiteral("\\[)[^\\[\\]]+(?=\\])");
}

QString firstMatch(const QString &pattern, const QString &text)
{
    // Without a match captured(0) is empty, which is also what the parser has to store for a
    // missing item.
    return QRegularExpression(pattern).match(text).captured(0);
}

QString patternOf(const char *tagOrPattern)
{
    const QString text = QString::fromLatin1(tagOrPattern);
    return text.startsWith(QLatin1String("(?")) ? text : itemPattern(text);
}

// Replies made of tags (whole, or run into each other), brackets, blanks, line breaks and short
// values, so items overlap, nest, break off and repeat in every way. The two rates stand at the
// end, so most replies give a record.
QStringList fuzzedReplies()
{
    QStringList tokens;
    for (const auto &[field, tag] : patternTable()) {
        const QString text = QString::fromLatin1(tag);
        // Whole expressions cannot serve as reply text. The GHS tags stay out so that no random
        // rate item can come before the fixed pair and make the reply unreadable.
        if (!text.startsWith(QLatin1String("(?")) && !text.startsWith(QLatin1String("GHS")))
            tokens.append(text);
    }
    // The first entries stand in for the expressions skipped above. HW comes with and without its
    // blank, and WORKLEVEL is there for the fallback of the power level.
    tokens << "STATUS=" << "When=" << "Code=" << "--power-level" << "WORKLEVEL" << " HW" << "HW" << "IP";
    // The brackets and the plain blank are listed twice, so they are drawn twice as often as the
    // other fillers.
    const QStringList fillers{"[", "]", "[", "]", " ", " ", "\n", "\t", ",", "=", "|", "0", "42", "7.5", "x y",
                              "-", "Sx", u"温"_qs, ""};
    const QStringList values{"0", "42", "7.5", "x y", " 1 2", "", "a,b", "[", "]", u"温"_qs};
    // The fixed seed gives the same replies on every run, so a failure can be repeated.
    QRandomGenerator random(4028);
    QStringList replies;
    for (int reply = 0; reply < 400; ++reply) {
        // A few tags per reply, so the same tag comes back often.
        QStringList few;
        for (int i = 0; i < 6; ++i)
            few.append(tokens[random.bounded(tokens.size())]);
        QString text;
        // Between 5 and 44 pieces, since bounded(40) gives 0 to 39.
        const int pieces = 5 + static_cast<int>(random.bounded(40));
        for (int i = 0; i < pieces; ++i) {
            // On average half of the pieces are whole items, a quarter bare tags and a quarter
            // fillers. A bare Temp followed by the fillers "[", "42" and "]" makes an item as
            // well.
            switch (random.bounded(4)) {
            case 0:
            case 1:
                text += few[random.bounded(few.size())] + QLatin1Char('[') + values[random.bounded(values.size())]
                        + QLatin1Char(']');
                break;
            case 2:
                text += few[random.bounded(few.size())];
                break;
            default:
                text += fillers[random.bounded(fillers.size())];
                break;
            }
        }
        // Replies 0, 8, 16 and so on stay without rates and have to be refused. That leaves 350 of
        // the 400 to give a record.
        if (reply % 8 != 0)
            text += QStringLiteral(" GHSspd[1000] GHSavg[2000]");
        replies.append(text);
    }
    return replies;
}

} // namespace

class TestParseMachineLogUtils : public QObject
{
    Q_OBJECT

private slots:
    void parsesEveryFieldOfAReply_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("status letters") << "status" << "S";
        QTest::newRow("when digits") << "when" << "1718000000";
        QTest::newRow("code digits") << "code" << "70";
        QTest::newRow("ver") << "ver" << "2957-xx-23081801_8decc26_fc106ca";
        QTest::newRow("type from ver") << "type" << "2957";
        QTest::newRow("dna") << "dna" << "020100003a5c1d2e";
        QTest::newRow("work state with comma and trailing space")
            << "systemstatu" << "Work: In Work, Hash Board: 3 ";
        QTest::newRow("elapsed item, not the pair") << "elapsed" << "9956";
        QTest::newRow("dhw") << "dhw" << "1";
        QTest::newRow("hw is not taken from DHW") << "hw" << "0";
        QTest::newRow("dh") << "dh" << "1.803%";
        QTest::newRow("temp") << "temp" << "29";
        QTest::newRow("fan ratio") << "fanr" << "50%";
        QTest::newRow("list of values") << "mtmax" << "81 82 79";
        // The leading blank belongs to the value; the parser must not trim it.
        QTest::newRow("chip list beginning with a space") << "pvtT0" << " 70  71  72  73";
        QTest::newRow("mw before mw0") << "mw" << "1201920 1201536 1201664";
        QTest::newRow("mw2") << "mw2" << " 11 12 9";
        QTest::newRow("empty item") << "facopts0" << "";
        QTest::newRow("options") << "ataopts1" << "--tarsio10-voltage-level 20";
        QTest::newRow("cpu") << "cpu" << "V410";
        QTest::newRow("softoff") << "softoff" << "0";
        QTest::newRow("atabd2") << "atabd2" << "494.03 494.03 494.03";
        QTest::newRow("workmode") << "workmode" << "1";
        QTest::newRow("power level wins over WORKLEVEL") << "worklevel" << "0";
        // GHSspd and GHSavg are divided by 1000 and rounded to two decimals, while ghsmm keeps the
        // text of the reply.
        QTest::newRow("real-time rate in TH/s") << "ghsspd" << "131.98";
        QTest::newRow("average rate in TH/s") << "ghsavg" << "130.81";
        QTest::newRow("ghsmm not divided") << "ghsmm" << "138270.92";
        // This text is not an item of the reply. The parser derives it from the fan speeds, with
        // one word for each fan that has a text.
        QTest::newRow("fan status") << "fanstatus" << "NORMAL NORMAL NORMAL NORMAL";
    }
    void parsesEveryFieldOfAReply()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        const auto record = ParseMachineLogUtils::parse(parseFixture(QStringLiteral("tarsio_estats.txt")));
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(fieldText(record.value(), field), value);
    }

    void fillsOnlyTheStatisticsFields()
    {
        // Taken before the parse, so updateAt has to lie between this moment and the check below.
        // Both ends are included, because the clock counts whole milliseconds and all three
        // readings may be equal.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto parsed = ParseMachineLogUtils::parse(parseFixture(QStringLiteral("tarsio_estats.txt")));
        QVERIFY(parsed.isOk());
        const MachineLogModel &record = parsed.value();
        QVERIFY(record.updateAt.has_value());
        QVERIFY(*record.updateAt >= before && *record.updateAt <= QDateTime::currentMSecsSinceEpoch());
        // These have to stay null, not merely empty. ip, placeId, machineType and execType are
        // expected later, from ScanResultParser.
        for (const char *empty : {"id", "placeId", "ip", "machineType", "cgminer", "pool1Url", "worker",
                                  "pool1StratumActive", "ipProtocol", "mask", "gateway", "execType"}) {
            const auto *field = MachineLogModel::field(QString::fromLatin1(empty));
            QVERIFY2(record.value(*field).isNull(), empty);
        }
    }

    void missingItemsGiveEmptyTexts()
    {
        const auto parsed = ParseMachineLogUtils::parse(rates);
        QVERIFY(parsed.isOk());
        const MachineLogModel &record = parsed.value();
        // Every statistics field holds a text, the empty one where the reply had nothing.
        for (const char *name : {"status", "when", "code", "ver", "dna", "temp", "fan1", "facopts0", "workmode",
                                 "cpu", "worklevel", "type", "fanstatus"}) {
            const auto *field = MachineLogModel::field(QString::fromLatin1(name));
            // The field descriptor holds a pointer to a member, and -> binds tighter than .*, so
            // this reads as record.*(field->text).
            const MachineLogModel::Text &text = record.*field->text;
            // has_value() rules out an absent text, and !isNull() rules out a null QString, which
            // isEmpty() alone would accept.
            QVERIFY2(text.has_value() && text->isEmpty() && !text->isNull(), name);
        }
    }

    void matchesTagsAsTheyStand_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("first occurrence wins") << "Temp[30] Temp[40]" << "temp" << "30";
        QTest::newRow("an empty first item gives way to a later one") << "FACOPTS0[] FACOPTS0[x]" << "facopts0" << "x";
        QTest::newRow("an item broken by a bracket gives way") << "Temp[3[ Temp[41]" << "temp" << "41";
        QTest::newRow("a tag matches as the end of a longer tag") << "XTemp[55]" << "temp" << "55";
        QTest::newRow("upper and lower case count") << "temp[55] TEMP[56]" << "temp" << "";
        QTest::newRow("HW needs its space") << "DHW[7]" << "hw" << "";
        QTest::newRow("HW after DHW") << "DHW[1] HW[0]" << "dhw" << "1";
        QTest::newRow("item without its closing bracket") << "Temp[30" << "temp" << "";
        QTest::newRow("status stops at the first non-capital") << "STATUS=Sx,When=12a" << "status" << "S";
        QTest::newRow("when takes only digits") << "STATUS=S,When=12a" << "when" << "12";
        QTest::newRow("code without digits") << "Code=x" << "code" << "";
        QTest::newRow("power level up to the closing bracket") << "ATAOPTS2[--a 1 --power-level 2]" << "worklevel" << "2";
        QTest::newRow("power level up to the end of the text") << "x --power-level 3" << "worklevel" << "3";
        // One blank is part of the tag. A second one already belongs to the value, which is
        // therefore " 4".
        QTest::newRow("power level keeps a second space") << "[--power-level  4]" << "worklevel" << " 4";
        // After the one blank comes a bracket, so the power level has no value and WORKLEVEL is
        // asked next.
        QTest::newRow("power level without a value falls back to WORKLEVEL")
            << "[--power-level ] WORKLEVEL[5]" << "worklevel" << "5";
        QTest::newRow("WORKLEVEL when there is no power level") << "WORKLEVEL[6]" << "worklevel" << "6";
        QTest::newRow("neither power level nor WORKLEVEL") << "WORKMODE[1]" << "worklevel" << "";
        // The type is the part of ver before its first dash, so T10pro is kept as ver but gives no
        // type.
        QTest::newRow("ver without a dash has no type") << "Ver[T10pro]" << "type" << "";
        QTest::newRow("type before the first dash") << "Ver[A-B-C]" << "type" << "A";
        QTest::newRow("text beyond Latin-1") << u"Temp[温度] Fan1[1]"_qs << "temp" << u"温度"_qs;
        // -273 °C and below is a sensor that is not there: no reading in the three single-value
        // temperature fields. The unit without an inlet sensor reports ITemp and no Temp.
        QTest::newRow("no inlet sensor") << "ITemp[-273] TMax[81]" << "temp" << "";
        QTest::newRow("below -273") << "Temp[-273.5]" << "temp" << "";
        QTest::newRow("just above -273") << "Temp[-272.9]" << "temp" << "-272.9";
        QTest::newRow("no board maximum") << "TMax[-273]" << "tmax" << "";
        QTest::newRow("no board average") << "TAvg[-273]" << "tavg" << "";
        QTest::newRow("a chip list keeps its entries") << "MTmax[-273 81]" << "mtmax" << "-273 81";
    }
    void matchesTagsAsTheyStand()
    {
        QFETCH(QString, reply);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // The reply follows the blank at the end of rates, so a row that began with HW would
        // already have the blank that tag needs.
        const auto record = ParseMachineLogUtils::parse(rates + reply);
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(fieldText(record.value(), field), value);
    }

    // Every field equals the first match of its own pattern, searched alone over the whole reply.
    void everyFieldIsTheFirstMatchOfItsPattern()
    {
        QStringList replies = fuzzedReplies();
        replies.prepend(parseFixture(QStringLiteral("tarsio_estats.txt")));
        int parsedReplies = 0;
        for (const QString &reply : std::as_const(replies)) {
            const auto parsed = ParseMachineLogUtils::parse(reply);
            // The two rates alone decide whether there is a record: parse has to succeed exactly
            // when the first match of both is a readable number.
            const QString ghsspd = firstMatch(itemPattern(QStringLiteral("GHSspd")), reply);
            const QString ghsavg = firstMatch(itemPattern(QStringLiteral("GHSavg")), reply);
            // This flag hides the constant of the same name for the rest of the loop body.
            const bool rates = DecimalText::read(ghsspd) && DecimalText::read(ghsavg);
            QVERIFY2(parsed.isOk() == rates, qPrintable(reply));
            if (!parsed.isOk())
                continue;
            ++parsedReplies;
            for (const auto &[field, pattern] : patternTable()) {
                QString expected = firstMatch(patternOf(pattern), reply);
                const QString name = QString::fromLatin1(field);
                if (name == QLatin1String("worklevel") && expected.isEmpty())
                    expected = firstMatch(itemPattern(QStringLiteral("WORKLEVEL")), reply);
                // Both reads are known to succeed here, since replies without two readable rates
                // were left behind above. The fixed 1000 of a fuzzed reply becomes "1.00".
                if (name == QLatin1String("ghsspd") || name == QLatin1String("ghsavg"))
                    expected = DecimalText::twoDecimals(*DecimalText::read(expected) / 1000.0);
                // A fuzzed value may run to -273 or below: a sensor that is not there.
                const std::optional<double> celsius = DecimalText::read(expected);
                // Pieces can join up: Temp, "[", "-", "42", "42" and "]" make Temp[-4242], for
                // which an empty text is expected. The limit itself counts as no sensor, so -273
                // is cleared while -272.9 is kept.
                if ((name == QLatin1String("temp") || name == QLatin1String("tmax") || name == QLatin1String("tavg"))
                    && celsius && *celsius <= -273)
                    expected.clear();
                // The message carries the field, both texts and the whole reply, because the loop
                // has no row name to show which case failed.
                QVERIFY2(fieldText(parsed.value(), name) == expected,
                         qPrintable(name + QStringLiteral(": \"") + fieldText(parsed.value(), name)
                                    + QStringLiteral("\" instead of \"") + expected + QStringLiteral("\" in ") + reply));
            }
        }
        // Enough of the fuzzed replies carry both rates for the comparison to mean something.
        QVERIFY(parsedReplies >= 300);
    }

    // The fields that follow a tag without brackets, on texts the fuzzed replies do not make:
    // every blank a pattern's \s takes or leaves, digits and capitals beyond ASCII, a text that
    // is not valid UTF-16 (where a pattern search finds nothing at all).
    void unbracketedFieldsMatchTheirPatterns_data()
    {
        // The rows hold no expected values. The test works them out from the patterns, so a new
        // case needs nothing but its text.
        QTest::addColumn<QString>("reply");
        QTest::newRow("tab") << "ATAOPTS2[--power-level\t7]";
        QTest::newRow("line feed") << "[--power-level\n7 8]";
        QTest::newRow("vertical tab") << "[--power-level\v7]";
        QTest::newRow("form feed") << "[--power-level\f7]";
        QTest::newRow("carriage return") << "[--power-level\r7]";
        // Here \s covers the ASCII blanks alone, so the power level finds no value and WORKLEVEL
        // gives 2.
        QTest::newRow("no-break space is no blank") << u"[--power-level\u00a07] WORKLEVEL[2]"_qs;
        QTest::newRow("ideographic space is no blank") << u"--power-level\u30007 WORKLEVEL[2]"_qs;
        QTest::newRow("second try after a blank without value") << "--power-level ] --power-level 9";
        // The value runs on over line breaks, because [^\[\]] excludes nothing but brackets.
        QTest::newRow("value up to the end, line breaks kept") << "--power-level 1\n2\r\n3";
        QTest::newRow("non-ASCII in the value") << u"--power-level 温度😀]"_qs;
        // Here \d takes ASCII digits alone, so when passes over its first tag and gives 5, and
        // code stays empty.
        QTest::newRow("Arabic-Indic digits") << u"When=\u0663\u0664 Code=\u0661 When=5"_qs;
        QTest::newRow("full-width capitals") << u"STATUS=\uff33 STATUS=OK"_qs;
        // The status is "STATUS", the capitals that follow the first tag. When has no digit after
        // its first tag and takes the 1 after the second, and code finds nothing.
        QTest::newRow("tags run into each other") << "STATUS=STATUS=S,When=When=1,Code=Code=";
        QTest::newRow("tag at the very end") << "x STATUS=";
        // One unpaired surrogate makes the whole text invalid for the search, so all four fields
        // are expected empty. The rates are still read, and the parse has to succeed.
        QTest::newRow("lone high surrogate") << QStringLiteral("STATUS=S,When=1,Code=2 --power-level 3 ") + QChar(0xd800);
        QTest::newRow("lone low surrogate first") << QChar(0xdc00) + QStringLiteral("STATUS=S,When=1,Code=2 --power-level 3");
        QTest::newRow("a proper pair") << QStringLiteral("STATUS=S,When=1 ") + QChar(0xd83d) + QChar(0xde00);
    }
    void unbracketedFieldsMatchTheirPatterns()
    {
        QFETCH(QString, reply);
        const QString text = rates + reply;
        const auto parsed = ParseMachineLogUtils::parse(text);
        QVERIFY2(parsed.isOk(), qPrintable(parsed.error()));
        for (const auto &[field, pattern] : patternTable()) {
            const QString name = QString::fromLatin1(field);
            // This leaves status, when, code and worklevel. hw is written as a whole expression
            // too, but its value stands in brackets.
            if (!QByteArray(pattern).startsWith("(?") || name == QLatin1String("hw"))
                continue;
            QString expected = firstMatch(patternOf(pattern), text);
            if (name == QLatin1String("worklevel") && expected.isEmpty())
                expected = firstMatch(itemPattern(QStringLiteral("WORKLEVEL")), text);
            // The name is added to both sides so that a failed comparison shows which field
            // differs.
            QCOMPARE(fieldText(parsed.value(), name) + u'=' + name, expected + u'=' + name);
        }
    }

    void hashRates_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("ghsspd");
        // The division by 1000 comes before the rounding: 131976.22 becomes 131.97622 and then
        // 131.98. In the third row 33125 becomes 33.125, an exact half, and then 33.13.
        QTest::newRow("rounded to two decimals") << "GHSspd[131976.22] GHSavg[1]" << true << "131.98";
        QTest::newRow("zero") << "GHSspd[0] GHSavg[0]" << true << "0.00";
        QTest::newRow("half rounds away from zero") << "GHSspd[33125] GHSavg[1]" << true << "33.13";
        QTest::newRow("no GHSspd") << "GHSavg[1]" << false << "";
        // An empty item is no match, so the reply is refused just as if the item were missing.
        QTest::newRow("empty GHSavg") << "GHSspd[1] GHSavg[]" << false << "";
        QTest::newRow("letters") << "GHSspd[fast] GHSavg[1]" << false << "";
        QTest::newRow("nan") << "GHSspd[nan] GHSavg[1]" << false << "";
        QTest::newRow("inf") << "GHSspd[1] GHSavg[inf]" << false << "";
        QTest::newRow("empty reply") << "" << false << "";
    }
    void hashRates()
    {
        QFETCH(QString, reply);
        QFETCH(bool, parsed);
        QFETCH(QString, ghsspd);
        const auto record = ParseMachineLogUtils::parse(reply);
        QCOMPARE(record.isOk(), parsed);
        // value() is read after a success and error() after a failure. A refused reply has to say
        // why.
        if (parsed)
            QCOMPARE(record.value().ghsspd.value_or(QString()), ghsspd);
        else
            QVERIFY(!record.error().isEmpty());
    }

    void fanStatus_data()
    {
        QTest::addColumn<QString>("fans");
        QTest::addColumn<QString>("status");
        QTest::newRow("a speed and a stopped fan") << "Fan1[4147] Fan2[0]" << "NORMAL FAILED";
        // A fan without a text gives no word, so the place of a word does not tell the fan: here
        // the first word is for Fan2 and the second for Fan4.
        QTest::newRow("skips empty fans") << "Fan1[] Fan2[0] Fan4[5]" << "FAILED NORMAL";
        QTest::newRow("no fan") << "" << "";
        // A speed above zero is NORMAL; zero and anything below it are FAILED.
        QTest::newRow("negative speed") << "Fan1[-1]" << "FAILED";
        // One text that cannot be read clears the whole status, even the word for the running
        // Fan1, but the record itself is still given.
        QTest::newRow("a fan text that is not a whole number empties the status")
            << "Fan1[4147] Fan2[41.5] Fan3[0]" << "";
        QTest::newRow("letters") << "Fan1[x]" << "";
    }
    void fanStatus()
    {
        QFETCH(QString, fans);
        QFETCH(QString, status);
        const auto record = ParseMachineLogUtils::parse(rates + fans);
        QVERIFY2(record.isOk(), "a bad fan text still gives a record");
        QCOMPARE(record.value().fanstatus.value_or(QString()), status);
    }

    void parsesOnAnyThread()
    {
        // Every thread builds its own pattern table at its first parse.
        const QString reply = parseFixture(QStringLiteral("tarsio_estats.txt"));
        QString fromThread;
        // QThread::create() leaves the thread to its caller, so the unique_ptr deletes it. The
        // lambda takes reply and fromThread by reference, so both have to outlive the run.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            const auto record = ParseMachineLogUtils::parse(reply);
            // On failure the error text is stored instead, so it shows up in the comparison below.
            fromThread = record.isOk() ? record.value().dna.value_or(QString()) : record.error();
        }));
        thread->start();
        // Once wait() has returned true the thread is finished, so fromThread can be read without
        // a lock.
        QVERIFY(thread->wait(10000));
        QCOMPARE(fromThread, QStringLiteral("020100003a5c1d2e"));
    }

    void antminerTemperatures_data()
    {
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("avg");
        // 70 + 75 + 81 + 80 is 306, and 306 / 4 is 76.5, cut to 76.
        QTest::newRow("two chains, fraction dropped") << QList<qint64>{70, 75, 81, 80} << "81" << "76";
        QTest::newRow("one value") << QList<qint64>{-5} << "-5" << "-5";
        QTest::newRow("empty") << QList<qint64>{} << "" << "";
        // The sum would overflow a qint64, so the average is empty. The maximum needs no sum and
        // is still given.
        QTest::newRow("sum out of range") << QList<qint64>{std::numeric_limits<qint64>::max(), 1}
                                          << QString::number(std::numeric_limits<qint64>::max()) << "";
    }
    void antminerTemperatures()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(QString, max);
        QFETCH(QString, avg);
        QCOMPARE(ParseMachineLogUtils::calculateTempMaxAntminer(values), max);
        QCOMPARE(ParseMachineLogUtils::calculateTempAvgAntminer(values), avg);
    }

    void antminerChainMaxima()
    {
        // Each inner list gives its own maximum, in the order of the lists. If one of them is
        // empty it has no maximum, and the whole text is then empty instead of one entry shorter.
        QCOMPARE(ParseMachineLogUtils::parseMaxTempAntminer({{80, 70}, {82}, {79, 60}}), QStringLiteral("80 82 79"));
        QCOMPARE(ParseMachineLogUtils::parseMaxTempAntminer({}), QString());
        QCOMPARE(ParseMachineLogUtils::parseMaxTempAntminer({{80}, {}}), QString());
    }

    void antminerFans_data()
    {
        QTest::addColumn<QList<qint64>>("fans");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("status");
        // The ratios fit the mean speed as a share of 6000: 9000 and 7000 have a mean of 8000,
        // which is capped at 100%.
        QTest::newRow("full speed") << QList<qint64>{6000, 6000, 6000, 6000} << "100%"
                                    << "NORMAL NORMAL NORMAL NORMAL";
        QTest::newRow("half speed") << QList<qint64>{3000, 3000} << "50%" << "NORMAL NORMAL";
        QTest::newRow("capped at 100") << QList<qint64>{9000, 7000} << "100%" << "NORMAL NORMAL";
        // The mean is 2000, a third of 6000, so 33%. In the next row it is 3030, which is 50.5%
        // and rounds up to 51%.
        QTest::newRow("stopped and running") << QList<qint64>{0, 4000} << "33%" << "FAILED NORMAL";
        QTest::newRow("a half rounds up") << QList<qint64>{3000, 3060} << "51%" << "NORMAL NORMAL";
        QTest::newRow("no fan") << QList<qint64>{} << "" << "";
    }
    void antminerFans()
    {
        QFETCH(QList<qint64>, fans);
        QFETCH(QString, ratio);
        QFETCH(QString, status);
        QCOMPARE(ParseMachineLogUtils::calculateFanRAntminer(fans), ratio);
        QCOMPARE(ParseMachineLogUtils::parseFanStatusAntminer(fans), status);
    }

    void ipRegexTakesTheItemValue()
    {
        // The empty first item is passed over, and the match is the value of the second without
        // its tag and brackets.
        const auto match = ParseMachineLogUtils::ipRegex().match(QStringLiteral("x,IP[] IP[static 10.0.0.9 a b],y"));
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(0), QStringLiteral("static 10.0.0.9 a b"));
    }
};

// The tests run with a QCoreApplication but without a GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestParseMachineLogUtils)
#include "TestParseMachineLogUtils.moc"
