/*
 * Reads a statistics reply into a machine record and computes temperature and fan fields from
 * number lists. parse takes the bracketed items from a single pass of the thread's ItemTable and
 * searches for the other fields one by one with firstMatch, then cleans the temperatures and
 * derives type, hash rates and fan status from the fields just filled, so these steps have to
 * follow the filling. A hash rate that is not a number fails the whole record, while an unreadable
 * fan speed is logged and costs only the fan status.
 */
#include "miner/parse/ParseMachineLogUtils.h"

#include <QDateTime>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/DecimalText.h"

namespace {

using TextField = MachineLogModel::Text MachineLogModel::*;

// Decides how a value is found: Item values come from the table's pass over the reply, the other
// kinds from a search of their own in firstMatch.
enum class Kind {
    Letters, // the run of capital letters after the tag
    Digits,  // the run of digits after the tag
    Item,    // tag, "[", one or more characters without brackets, "]"
    Option,  // tag, one white-space character, everything up to the next bracket or the end
};

// One row of the field table: where in the record the value goes, how it is found and the text
// that stands before it. The target is a pointer to member, so a single loop can fill fields of
// different names.
struct Entry
{
    TextField field;
    Kind kind;
    const char16_t *tag;
};

using M = MachineLogModel;

// The statistics fields in the order they are read. Tags are matched exactly, anywhere in
// the reply, so a tag also matches as the end of a longer one; " HW" carries its space so
// that "DHW" is not taken for it.
const std::array<Entry, 78> entries{{
    {&M::status, Kind::Letters, u"STATUS="},
    {&M::when, Kind::Digits, u"When="},
    {&M::code, Kind::Digits, u"Code="},
    {&M::ver, Kind::Item, u"Ver"},
    {&M::dna, Kind::Item, u"DNA"},
    {&M::memfree, Kind::Item, u"MEMFREE"},
    {&M::netfail, Kind::Item, u"NETFAIL"},
    {&M::systemstatu, Kind::Item, u"SYSTEMSTATU"},
    {&M::elapsed, Kind::Item, u"Elapsed"},
    {&M::bootby, Kind::Item, u"BOOTBY"},
    {&M::lw, Kind::Item, u"LW"},
    {&M::mh, Kind::Item, u"MH"},
    {&M::dhw, Kind::Item, u"DHW"},
    {&M::hw, Kind::Item, u" HW"},
    {&M::dh, Kind::Item, u"DH"},
    {&M::temp, Kind::Item, u"Temp"},
    {&M::tmax, Kind::Item, u"TMax"},
    {&M::tavg, Kind::Item, u"TAvg"},
    {&M::fan1, Kind::Item, u"Fan1"},
    {&M::fan2, Kind::Item, u"Fan2"},
    {&M::fan3, Kind::Item, u"Fan3"},
    {&M::fan4, Kind::Item, u"Fan4"},
    {&M::fanr, Kind::Item, u"FanR"},
    {&M::vo, Kind::Item, u"Vo"},
    {&M::ps, Kind::Item, u"PS"},
    {&M::pll0, Kind::Item, u"PLL0"},
    {&M::pll1, Kind::Item, u"PLL1"},
    {&M::pll2, Kind::Item, u"PLL2"},
    {&M::ghsspd, Kind::Item, u"GHSspd"},
    {&M::dhspd, Kind::Item, u"DHspd"},
    {&M::ghsmm, Kind::Item, u"GHSmm"},
    {&M::ghsavg, Kind::Item, u"GHSavg"},
    {&M::wu, Kind::Item, u"WU"},
    {&M::freq, Kind::Item, u"Freq"},
    {&M::led, Kind::Item, u"Led"},
    {&M::mghs, Kind::Item, u"MGHS"},
    {&M::mtmax, Kind::Item, u"MTmax"},
    {&M::mtavg, Kind::Item, u"MTavg"},
    {&M::ta, Kind::Item, u"TA"},
    {&M::core, Kind::Item, u"Core"},
    {&M::cpu, Kind::Item, u"CPU"},
    {&M::ping, Kind::Item, u"PING"},
    {&M::pows, Kind::Item, u"POWS"},
    {&M::eeprom, Kind::Item, u"EEPROM"},
    {&M::hashs, Kind::Item, u"HASHS"},
    {&M::pools, Kind::Item, u"POOLS"},
    {&M::softoff, Kind::Item, u"SoftOFF"},
    {&M::echu, Kind::Item, u"ECHU"},
    {&M::ecmm, Kind::Item, u"ECMM"},
    {&M::sf0, Kind::Item, u"SF0"},
    {&M::sf1, Kind::Item, u"SF1"},
    {&M::sf2, Kind::Item, u"SF2"},
    {&M::pvtT0, Kind::Item, u"PVT_T0"},
    {&M::pvtT1, Kind::Item, u"PVT_T1"},
    {&M::pvtT2, Kind::Item, u"PVT_T2"},
    {&M::pvtV0, Kind::Item, u"PVT_V0"},
    {&M::pvtV1, Kind::Item, u"PVT_V1"},
    {&M::pvtV2, Kind::Item, u"PVT_V2"},
    {&M::mw, Kind::Item, u"MW"},
    {&M::mw0, Kind::Item, u"MW0"},
    {&M::mw1, Kind::Item, u"MW1"},
    {&M::mw2, Kind::Item, u"MW2"},
    {&M::crc, Kind::Item, u"CRC"},
    {&M::facopts0, Kind::Item, u"FACOPTS0"},
    {&M::facopts1, Kind::Item, u"FACOPTS1"},
    {&M::facopts2, Kind::Item, u"FACOPTS2"},
    {&M::ataopts0, Kind::Item, u"ATAOPTS0"},
    {&M::ataopts1, Kind::Item, u"ATAOPTS1"},
    {&M::ataopts2, Kind::Item, u"ATAOPTS2"},
    {&M::adj, Kind::Item, u"ADJ"},
    {&M::cop, Kind::Item, u"COP"},
    {&M::mpo, Kind::Item, u"MPO"},
    {&M::mvl, Kind::Item, u"MVL"},
    {&M::atabd0, Kind::Item, u"ATABD0"},
    {&M::atabd1, Kind::Item, u"ATABD1"},
    {&M::atabd2, Kind::Item, u"ATABD2"},
    {&M::workmode, Kind::Item, u"WORKMODE"},
    {&M::worklevel, Kind::Option, u"--power-level"},
}};

// Read when --power-level gives nothing.
constexpr const char16_t *workLevelItem = u"WORKLEVEL";

// The item table of one thread. The items are found in one pass over the reply instead of
// one search per tag: at every "[" whose next bracket is "]" with something between them,
// each item tag that ends right before it takes that value unless an earlier one did. That
// is the first match of tag + "\[([^\[\]]+)\]" for every tag at once.
class ItemTable
{
public:
    // One slot per item entry, and one for WORKLEVEL.
    static constexpr int slotCount =
        static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                       [](const Entry &entry) { return entry.kind == Kind::Item; }))
        + 1;

    ItemTable()
    {
        // Slots are handed out to Item entries alone, so they differ from entry indexes: ver is
        // entry 3 but gets slot 0. WORKLEVEL has no entry and takes the last slot, the extra one
        // in slotCount.
        int slot = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].kind != Kind::Item)
                continue;
            m_slotOfEntry[i] = slot;
            addItemTag(QString::fromUtf16(entries[i].tag), slot++);
        }
        m_workLevelSlot = slot;
        addItemTag(QString::fromUtf16(workLevelItem), slot);
    }

    // One value per slot, empty where the tag has no item with a value; `validText` tells
    // whether the text is valid UTF-16, looked at closely only when it has surrogates.
    std::array<QStringView, slotCount> scanItems(QStringView text, bool &validText) const
    {
        // The views point into `text` and are valid only as long as its characters are.
        std::array<QStringView, slotCount> values{};
        const QChar *data = text.data();
        const qsizetype size = text.size();
        qsizetype open = -1;
        bool surrogates = false;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = data[i].unicode();
            // Surrogates are the code units 0xD800 to 0xDFFF, which share the top five bits 11011;
            // the mask keeps just those five.
            surrogates |= (c & 0xf800) == 0xd800;
            if (c == u'[') {
                // A second "[" before any "]" replaces the first, so "A[B[5]" yields the value 5
                // for the tags that end in front of the inner bracket.
                open = i;
            } else if (c == u']') {
                // A tag needs at least one character before the bracket, and a value at least one
                // inside. "Fan1[]" is passed over, so a later "Fan1[3000]" can still fill the
                // slot.
                if (open > 0 && i > open + 1)
                    takeItem(text, open, i, values);
                // Forgetting the bracket keeps a stray second "]" from pairing with the same "[".
                open = -1;
            }
        }
        validText = !surrogates || text.isValidUtf16();
        return values;
    }

    // Meaningful for Item entries only: the others keep the initial 0, which is also the slot of a
    // real item.
    int slotOfEntry(std::size_t entry) const { return m_slotOfEntry[entry]; }
    int workLevelSlot() const { return m_workLevelSlot; }

private:
    struct ItemTag
    {
        QString tag;
        int slot;
    };

    void addItemTag(const QString &tag, int slot)
    {
        // Grouping by last character leaves takeItem only the tags that can end at a given
        // bracket. The mask keeps the index below 128 and changes nothing for the tags in use,
        // which are ASCII. A tag must not be empty, since back() needs a character.
        m_byLastChar[tag.back().unicode() & 0x7f].push_back({tag, slot});
    }

    void takeItem(QStringView text, qsizetype open, qsizetype close,
                  std::array<QStringView, slotCount> &values) const
    {
        const char16_t last = text[open - 1].unicode();
        // No tag ends in a character beyond ASCII, and such a character would index past the 128
        // lists.
        if (last > 0x7f)
            return;
        const QStringView before = text.first(open);
        for (const ItemTag &item : m_byLastChar[last]) {
            // An empty slot means "not taken yet", which works because scanItems passes on only
            // values of at least one character. After "Fan1[3000]", a later "Fan1[0]" is therefore
            // ignored. The loop runs on after a hit because one tag may be the end of another.
            if (!values[item.slot].isEmpty() || !before.endsWith(item.tag))
                continue;
            // For "LW[12]" at the start of the text, open is 2 and close is 5, so two characters
            // are taken from index 3.
            values[item.slot] = text.sliced(open + 1, close - open - 1);
        }
    }

    std::array<int, entries.size()> m_slotOfEntry{};
    int m_workLevelSlot = 0;
    std::array<std::vector<ItemTag>, 128> m_byLastChar;
};

const ItemTable &itemTable()
{
    // The table belongs to the calling thread and is destroyed with it, so the reference must not
    // be kept by a thread that may live longer.
    thread_local const ItemTable table;
    return table;
}

const QString &emptyText()
{
    static const QString text = QStringLiteral("");
    return text;
}

// Copies the value out, so the record no longer depends on the reply's characters.
QString valueText(QStringView value)
{
    return value.isEmpty() ? emptyText() : value.toString();
}

// What the pattern of one of the other kinds takes after its tag: [A-Z]+, \d+ (ASCII
// digits), or one \s blank (space, tab, line feed, vertical tab, form feed, carriage return)
// and then [^\[\]]+.
bool takes(Kind kind, char16_t c)
{
    switch (kind) {
    case Kind::Letters:
        return c >= u'A' && c <= u'Z';
    case Kind::Digits:
        return c >= u'0' && c <= u'9';
    // Serves Option; parse takes Item values from the table and does not send them here.
    default:
        return c != u'[' && c != u']';
    }
}

bool isBlank(char16_t c)
{
    // Tab to carriage return are the neighbouring codes 9 to 13, so one range covers all five.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The first match of the entry's tag and pattern, as a regular expression's search finds it;
// like that search, nothing in a text that is not valid UTF-16.
QStringView firstMatch(QStringView text, bool validText, const Entry &entry)
{
    if (!validText)
        return {};
    const QStringView tag(entry.tag);
    // A tag without a value does not end the search, which resumes one character further on:
    // "When=, When=17" gives 17.
    for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + 1)) {
        qsizetype from = at + tag.size();
        if (entry.kind == Kind::Option) {
            // The option needs exactly one blank before its value, so "--power-level=2" is no
            // match. The value then runs to the next bracket or the end, spaces included:
            // "--power-level 2 x" gives "2 x".
            if (from == text.size() || !isBlank(text[from].unicode()))
                continue;
            ++from;
        }
        qsizetype to = from;
        while (to < text.size() && takes(entry.kind, text[to].unicode()))
            ++to;
        if (to > from)
            return text.sliced(from, to - from);
    }
    return {};
}

Result<QString> hashRateInTerahash(const MachineLogModel::Text &text, const char *tag)
{
    const QString value = text.value_or(QString());
    const auto number = DecimalText::read(value);
    if (!number)
        return Result<QString>::fail(QStringLiteral("FormatException: %1 is not a number: \"%2\"")
                                         .arg(QString::fromLatin1(tag), value));
    // The reply's figure is a thousand times the stored unit: 95000 is stored as 95, with its
    // decimals.
    return Result<QString>::ok(DecimalText::twoDecimals(*number / 1000.0));
}

} // namespace

Result<MachineLogModel> ParseMachineLogUtils::parse(const QString &text)
{
    const ItemTable &table = itemTable();
    bool validText = true;
    const auto items = table.scanItems(text, validText);

    MachineLogModel record;
    // Each entry's field is assigned here, if only with the empty text. The lines below
    // dereference these optionals unchecked and rely on that.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        record.*entry.field = valueText(entry.kind == Kind::Item ? items[table.slotOfEntry(i)]
                                                                 : firstMatch(text, validText, entry));
    }
    // Has to follow the loop, which gives the command-line option the first chance to fill
    // worklevel.
    if (record.worklevel->isEmpty())
        record.worklevel = valueText(items[table.workLevelSlot()]);
    // A unit without an inlet sensor reports ITemp[-273] and no Temp item, so Temp matches
    // as the end of ITemp.
    for (MachineLogModel::Text MachineLogModel::*field : {&M::temp, &M::tmax, &M::tavg})
        record.*field = temperatureField(*(record.*field));

    record.updateAt = QDateTime::currentMSecsSinceEpoch();
    record.type = _parseTypeFromVer(*record.ver);

    auto realtime = hashRateInTerahash(record.ghsspd, "GHSspd");
    if (!realtime)
        return Result<MachineLogModel>::fail(realtime.error());
    auto average = hashRateInTerahash(record.ghsavg, "GHSavg");
    if (!average)
        return Result<MachineLogModel>::fail(average.error());
    // From here on the two fields hold the converted figures, no longer those of the reply.
    // Converting them again would divide by 1000 twice.
    record.ghsspd = std::move(realtime).value();
    record.ghsavg = std::move(average).value();

    record.fanstatus = _parseFanStatus(*record.fan1, *record.fan2, *record.fan3, *record.fan4);
    return Result<MachineLogModel>::ok(std::move(record));
}

const QRegularExpression &ParseMachineLogUtils::ipRegex()
{
    // Built at the thread's first call; optimize() compiles the pattern at once instead of leaving
    // that to a later match. The lookbehind and lookahead test for "IP[" and "]" without including
    // them, so the match is the bare value.
    thread_local const QRegularExpression regex = [] {
        QRegularExpression compiled(QStringLiteral("(?<=IP\\[)[^\\[\\]]+(?=\\])"));
        compiled.optimize();
        return compiled;
    }();
    return regex;
}

const QRegularExpression &ParseMachineLogUtils::ledRegex()
{
    // The match is case-sensitive, so this does not find the "Led" item that the statistics table
    // reads.
    thread_local const QRegularExpression regex = [] {
        QRegularExpression compiled(QStringLiteral("(?<=LED\\[)[^\\[\\]]+(?=\\])"));
        compiled.optimize();
        return compiled;
    }();
    return regex;
}

QString ParseMachineLogUtils::parseLedStatus(const QString &text)
{
    const QRegularExpression &regex = ledRegex();
    // An unusable pattern and a reply without the item both give a null QString; only the log line
    // tells them apart.
    if (!regex.isValid()) {
        logger.i(regex.errorString());
        return QString();
    }
    const QRegularExpressionMatch match = regex.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString ParseMachineLogUtils::temperatureField(const QString &text)
{
    if (text == QLatin1String("null"))
        return emptyText();
    const std::optional<double> celsius = DecimalText::read(text);
    // Only a text that reads as a number of -273 or below is emptied. A text that
    // DecimalText::read cannot turn into a number is kept as it stands, since there is nothing to
    // compare.
    return celsius && !isReading(*celsius) ? emptyText() : text;
}

QString ParseMachineLogUtils::_parseTypeFromVer(const QString &ver)
{
    const qsizetype dash = ver.indexOf(QLatin1Char('-'));
    // "A10-B2-7" gives "A10": only the first dash counts. A version without a dash has no type.
    return dash < 0 ? emptyText() : ver.first(dash);
}

QString ParseMachineLogUtils::_parseFanStatus(const QString &fan1, const QString &fan2,
                                              const QString &fan3, const QString &fan4)
{
    QStringList words;
    for (const QString *fan : {&fan1, &fan2, &fan3, &fan4}) {
        // A fan without a value gets no word, so words and fan numbers need not line up: with only
        // fan1 and fan3 filled the result has two words.
        if (fan->isEmpty())
            continue;
        const auto speed = DecimalText::readWhole(*fan);
        if (!speed) {
            logger.i(QStringLiteral("FormatException: fan speed is not a whole number: \"%1\"").arg(LogText::outside(*fan)));
            // One unreadable speed discards the words already gathered for the other fans.
            return emptyText();
        }
        words.append(*speed < 1 ? QStringLiteral("FAILED") : QStringLiteral("NORMAL"));
    }
    return words.isEmpty() ? emptyText() : words.join(QLatin1Char(' '));
}

QString ParseMachineLogUtils::calculateTempMaxAntminer(const QList<qint64> &temperatures)
{
    // For an empty list max_element returns the end position, which must not be dereferenced.
    if (temperatures.isEmpty())
        return emptyText();
    return QString::number(*std::max_element(temperatures.cbegin(), temperatures.cend()));
}

QString ParseMachineLogUtils::calculateTempAvgAntminer(const QList<qint64> &temperatures)
{
    if (temperatures.isEmpty())
        return emptyText();
    qint64 sum = 0;
    for (const qint64 temperature : temperatures) {
        // Plain signed addition beyond the 64-bit range would be undefined behaviour; the builtin
        // reports it instead.
        if (__builtin_add_overflow(sum, temperature, &sum)) {
            logger.i(QStringLiteral("calculateTempAvgAntminer: sum of chip temperatures out of range"));
            return emptyText();
        }
    }
    // Whole-number division drops the fraction toward zero: 60, 61 and 61 sum to 182 and give 60.
    // Both operands are signed, so a negative sum keeps its sign.
    return QString::number(sum / temperatures.size());
}

QString ParseMachineLogUtils::parseMaxTempAntminer(const QList<QList<qint64>> &chains)
{
    QStringList maxima;
    maxima.reserve(chains.size());
    for (const QList<qint64> &chain : chains) {
        // The maxima are joined in chain order, so {60, 65} and {70} give "65 70". Leaving out an
        // empty chain would move the later ones forward, so a single one empties the whole text.
        if (chain.isEmpty()) {
            logger.i(QStringLiteral("parseMaxTempAntminer: a chain without chip temperatures"));
            return emptyText();
        }
        maxima.append(calculateTempMaxAntminer(chain));
    }
    return maxima.isEmpty() ? emptyText() : maxima.join(QLatin1Char(' '));
}

QString ParseMachineLogUtils::calculateFanRAntminer(const QList<qint64> &fans)
{
    if (fans.isEmpty())
        return emptyText();
    // Summing as double avoids the integer overflow that the average temperature has to check for.
    double sum = 0;
    for (const qint64 fan : fans)
        sum += static_cast<double>(fan);
    const double mean = sum / static_cast<double>(fans.size());
    // A mean of 6000 counts as 100 %. Fans at 3000 and 4500 have a mean of 3750, which is 62.5 %
    // and rounds to "63%"; a mean above 6000 stays at "100%".
    const double percent = std::min(mean / 6000.0 * 100.0, 100.0);
    return QString::number(static_cast<qint64>(std::round(percent))) + QLatin1Char('%');
}

QString ParseMachineLogUtils::parseFanStatusAntminer(const QList<qint64> &fans)
{
    QStringList words;
    words.reserve(fans.size());
    // Unlike _parseFanStatus, each fan gets a word, so positions match the list: 5000 and 0 give
    // "NORMAL FAILED".
    for (const qint64 fan : fans)
        words.append(fan < 1 ? QStringLiteral("FAILED") : QStringLiteral("NORMAL"));
    return words.isEmpty() ? emptyText() : words.join(QLatin1Char(' '));
}
