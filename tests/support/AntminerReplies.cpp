/*
 * Builds the reply text of a simulated miner from a FakeMinerState. answer() is the way in: it
 * turns away ascset text first, then parses the command as JSON and picks a builder by its name,
 * with `classicApi` choosing between two shapes for stats and pools. The builders take the state
 * as const; addpool and restart change it inside answer() itself, so a later pools reply shows
 * what an earlier addpool wrote. The JSON type keeps members in insertion order, so the order of
 * the lines below is the order in the reply.
 */
#include "AntminerReplies.h"

#include "support/FakeMinerState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace {

using ordered_json = nlohmann::ordered_json;

// The same time goes out twice in different types: with `when` at 1700000000, WHEN is the string
// "1700000000" and timestamp the number. `code` is the one-letter outcome, "S" from the success
// builders and "E" from errorStatus().
ordered_json status(const FakeMinerState &s, const char *code, const char *msg)
{
    return ordered_json{{"STATUS", code},
                        {"WHEN", QString::number(s.when).toStdString()},
                        {"timestamp", s.when},
                        {"api_version", "2.0.1"},
                        {"Msg", msg}};
}

QString dump(const ordered_json &json)
{
    return QString::fromStdString(json.dump());
}

// The success reply to a command that changes something; it carries no data beyond the status,
// whose message is the name of the command.
QString ok(const FakeMinerState &s, const char *msg)
{
    ordered_json json;
    json["STATUS"] = status(s, "S", msg);
    json["id"] = 1;
    return dump(json);
}

// Starting from array() matters for an empty list: it comes out as [], where a default-constructed
// value would be written as null.
ordered_json ints(const QList<int> &values)
{
    ordered_json list = ordered_json::array();
    for (const int v : values) {
        list.push_back(v);
    }
    return list;
}

} // namespace

// There is one chain per entry of chipTemps, but the chain rates are a fixed third of the miner's,
// whatever the number of chains: a ghsSpeed of 90000 gives each chain a rate_ideal of 30000. The
// serial number is `dna` followed by the chain index, so "AB" gives "AB0", "AB1" and so on.
QString AntminerReplies::stats(const FakeMinerState &s)
{
    ordered_json chains = ordered_json::array();
    for (int c = 0; c < s.chipTemps.size(); ++c) {
        ordered_json chain{{"index", c},
                           {"freq_avg", 525},
                           {"rate_ideal", s.ghsSpeed / 3},
                           {"rate_real", s.ghsAvg / 3},
                           {"asic_num", 126},
                           {"temp_pic", ints({48, 49, 47, 48})},
                           {"temp_pcb", ints({50, 51, 49, 50})},
                           {"temp_chip", ints(s.chipTemps[c])},
                           {"hw", 0}};
        // Boards whose serial number was never written report none.
        if (!s.dna.isEmpty())
            chain["sn"] = QStringLiteral("%1%2").arg(s.dna).arg(c).toStdString();
        chain["eeprom_loaded"] = true;
        chains.push_back(chain);
    }
    // Sleeping brings down the five-second rate alone; the averages and the ideal rate still come
    // from the state. Awake, the fixed offset keeps rate_5s apart from rate_ideal: 90000 is
    // reported as 90012.34.
    ordered_json stat{{"elapsed", s.elapsed},
                      {"rate_5s", s.sleeping ? 0.0 : s.ghsSpeed + 12.34},
                      {"rate_30m", s.ghsAvg},
                      {"rate_avg", s.ghsAvg},
                      {"rate_ideal", s.ghsSpeed},
                      {"rate_unit", "GH/s"},
                      {"chain_num", chains.size()},
                      {"fan_num", s.fans.size()},
                      {"fan", ints(s.fans)},
                      {"hwp_total", 0.0},
                      {"miner-mode", 0},
                      {"freq-level", 100},
                      {"ambient_temp", s.ambientTemp},
                      {"chain", chains}};
    ordered_json json;
    json["STATUS"] = status(s, "S", "stats");
    json["INFO"] = ordered_json{{"miner_version", s.firmware.toStdString()},
                                {"CompileTime", "Mon Jul 10 10:10:10 CST 2023"},
                                {"type", s.model.toStdString()}};
    json["STATS"] = ordered_json::array({stat});
    json["id"] = 1;
    return dump(json);
}

// The slot number serves as both index and priority. The first slot alone shows accepted and
// rejected shares, and its accepted count depends on the miner's index, 2005 for index 5, so
// replies of different miners can be told apart.
QString AntminerReplies::pools(const FakeMinerState &s)
{
    ordered_json list = ordered_json::array();
    for (int slot = 0; slot < s.pools.size(); ++slot) {
        const FakePool &p = s.pools[slot];
        list.push_back(ordered_json{{"index", slot},
                                    {"url", p.url.toStdString()},
                                    {"user", p.user.toStdString()},
                                    {"status", "Alive"},
                                    {"priority", slot},
                                    {"getworks", 300 + slot},
                                    {"accepted", slot == 0 ? 2000 + s.index : 0},
                                    {"rejected", slot == 0 ? 3 : 0},
                                    {"discarded", 17},
                                    {"stale", 0},
                                    {"diff", "65.5K"},
                                    {"diff1", 0},
                                    {"diffa", 131072000},
                                    {"diffr", 196608},
                                    {"diffs", 0},
                                    {"lsdiff", 65536},
                                    {"lstime", slot == 0 ? "0:00:12" : "0:00:00"}});
    }
    ordered_json json;
    json["STATUS"] = status(s, "S", "pools");
    json["POOLS"] = list;
    json["id"] = 1;
    return dump(json);
}

// Still a well-formed JSON object, with the failure told by the letter "E" in its status.
QString AntminerReplies::errorStatus(const FakeMinerState &s)
{
    ordered_json json;
    json["STATUS"] = status(s, "E", "Invalid command");
    json["id"] = 1;
    return dump(json);
}

QString AntminerReplies::textErrorStatus(const FakeMinerState &s)
{
    return QStringLiteral("STATUS=E,When=%1,Code=14,Msg=Invalid command,Description=cgminer 4.9.3|").arg(s.when);
}

// Takes the state by non-const reference because addpool and restart write to it. A command that
// is refused leaves it as it was.
QString AntminerReplies::answer(FakeMinerState &s, const QString &command)
{
    // The maker's text commands mean nothing to an Antminer: no LED query, no LED switch. Its
    // LED, lit by the button on the miner, is never reported.
    if (command.startsWith(QStringLiteral("ascset|"))) {
        return textErrorStatus(s);
    }
    // Text that does not parse gives a null document, so broken JSON and a JSON array both end in
    // the same error. A missing or non-string "command" becomes an empty name and falls through to
    // the last line.
    const QJsonDocument doc = QJsonDocument::fromJson(command.toUtf8());
    if (!doc.isObject()) {
        return errorStatus(s);
    }
    const QJsonObject object = doc.object();
    const QString name = object.value(QStringLiteral("command")).toString();
    if (name == QStringLiteral("stats")) {
        return s.classicApi ? classicStats(s) : stats(s);
    }
    if (name == QStringLiteral("pools")) {
        return s.classicApi ? classicPools(s) : pools(s);
    }
    if (name == QStringLiteral("addpool")) {
        // url,worker,password; the three slots are written in turn.
        const QStringList parts = object.value(QStringLiteral("parameter")).toString().split(QLatin1Char(','));
        if (parts.size() < 3) {
            return errorStatus(s);
        }
        // The password is whatever follows the second comma, so its own commas survive:
        // "url,worker,a,b" is stored with the password "a,b".
        s.pools[s.nextAntminerPoolSlot] = {parts[0], parts[1], parts.mid(2).join(QLatin1Char(','))};
        // With three slots the writes go 0, 1, 2 and then 0 again, so a fourth addpool overwrites
        // the first pool.
        s.nextAntminerPoolSlot = (s.nextAntminerPoolSlot + 1) % static_cast<int>(s.pools.size());
        return ok(s, "addpool");
    }
    if (name == QStringLiteral("restart")) {
        // A restart is counted and the next addpool starts at the first slot again; the pools
        // already written stay.
        ++s.reboots;
        s.nextAntminerPoolSlot = 0;
        return ok(s, "restart");
    }
    return errorStatus(s);
}

namespace {

// Unlike status(), this gives a list holding one object, with capitalised names and a numeric
// code. The outcome is always "S": the classic builders use it for successful replies.
ordered_json classicStatus(const FakeMinerState &s, int code, const char *msg)
{
    return ordered_json::array({ordered_json{{"STATUS", "S"},
                                             {"When", s.when},
                                             {"Code", code},
                                             {"Msg", msg},
                                             {"Description", "bmminer 2.4.7"}}});
}

} // namespace

// The reply is put together as text, since its two STATS objects have no comma between them and no
// JSON library would write that.
QString AntminerReplies::classicStats(const FakeMinerState &s)
{
    // The first STATS object describes the firmware, the second holds the figures: one member
    // per fan and per board, numbered, rather than lists.
    const ordered_json firmware{{"BMMiner", "2.4.7"},
                                {"Miner", "21.4.2.9"},
                                {"CompileTime", "Wed Aug 14 09:12:33 CST 2019"},
                                {"Type", s.model.toStdString()}};
    // The five-second rate is a string with two decimals while the average stays a number: a
    // ghsSpeed of 13500 is sent as "13500.00".
    ordered_json figures{{"STATS", 0},
                         {"ID", "BMM7"},
                         {"Elapsed", s.elapsed},
                         {"GHS 5s", QString::number(s.ghsSpeed, 'f', 2).toStdString()},
                         {"GHS av", s.ghsAvg},
                         {"fan_num", s.fans.size()}};
    // Names count from 1 while the list counts from 0, so fans[0] becomes "fan1".
    for (int fan = 0; fan < s.fans.size(); ++fan) {
        figures["fan" + std::to_string(fan + 1)] = s.fans[fan];
    }
    figures["temp_num"] = s.chipTemps.size();
    for (int board = 0; board < s.chipTemps.size(); ++board) {
        // Each board reports its first chip temperature; value(0) yields 0 for a board with an
        // empty list instead of reading past its end.
        figures["temp2_" + std::to_string(board + 1)] = s.chipTemps[board].value(0);
    }
    // This text ends in "}]}". Those three characters are cut, the brace of the firmware object is
    // put back, and the figures follow directly, which leaves "}{" at the seam; the last piece
    // closes the list and adds the id. The arithmetic holds as long as STATS is the last member
    // here and its last element is an object.
    const QString head = QString::fromStdString(
        ordered_json{{"STATUS", classicStatus(s, 70, "BMMiner stats")}, {"STATS", ordered_json::array({firmware})}}.dump());
    // bmminer writes the two objects of STATS with "}{" between them, which is not JSON.
    return head.chopped(3) + QStringLiteral("}") + QString::fromStdString(figures.dump()) + QStringLiteral("],\"id\":1}");
}

// Valid JSON, unlike classicStats(). The first slot is the active one and the only one with
// accepted shares.
QString AntminerReplies::classicPools(const FakeMinerState &s)
{
    ordered_json list = ordered_json::array();
    for (int slot = 0; slot < s.pools.size(); ++slot) {
        const FakePool &p = s.pools[slot];
        list.push_back(ordered_json{{"POOL", slot},
                                    {"URL", p.url.toStdString()},
                                    {"Status", "Alive"},
                                    {"Priority", slot},
                                    {"Accepted", slot == 0 ? 2000 + s.index : 0},
                                    {"Rejected", 0},
                                    {"User", p.user.toStdString()},
                                    {"Stratum Active", slot == 0}});
    }
    ordered_json json;
    json["STATUS"] = classicStatus(s, 7, "1 Pool(s)");
    json["POOLS"] = list;
    json["id"] = 1;
    return dump(json);
}
