/*
 * Answers the miner's text and JSON commands from a FakeMinerState, which holds everything that
 * lasts between calls. answer() matches the command, changes the state where the command asks for
 * it, and returns either a short status or one of the longer reports. Those reports only read the
 * state, so a setting made by one command shows up in the next estats, pools or network reply.
 * Upgrade packets are handed to FirmwareReceiver, whose verdict is turned into a status text. A
 * command that matches nothing gets the error status in its own syntax.
 */
#include "TarsioReplies.h"

#include "support/FakeMinerState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numeric>

namespace {

using ordered_json = nlohmann::ordered_json;

const QString kDescription = QStringLiteral("cgminer 4.11.1");

// Builds the status section that opens a text reply; the closing "|" lets estats() append a second
// section after it. `msg` and the description go in through one arg() call, so a "%5" inside the
// message is not taken for a placeholder.
QString textStatus(const FakeMinerState &s, const QString &status, int code, const QString &msg)
{
    return QStringLiteral("STATUS=%1,When=%2,Code=%3,Msg=%4,Description=%5|")
        .arg(status)
        .arg(s.when)
        .arg(code)
        .arg(msg, kDescription);
}

// Status "I" with code 118 carries data back to the caller, while setOk() below only confirms a
// change with "S" and 119.
QString setInfo(const FakeMinerState &s, const QString &info)
{
    return textStatus(s, QStringLiteral("I"), 118, QStringLiteral("ASC 0 set info: ") + info);
}

QString setOk(const FakeMinerState &s)
{
    return textStatus(s, QStringLiteral("S"), 119, QStringLiteral("ASC 0 set OK"));
}

// The status is an array holding one object, and ordered_json writes its keys in the order given
// here.
ordered_json jsonStatus(const FakeMinerState &s, const char *status, int code, const char *msg)
{
    return ordered_json::array({ordered_json{{"STATUS", status},
                                             {"When", s.when},
                                             {"Code", code},
                                             {"Msg", msg},
                                             {"Description", kDescription.toStdString()}}});
}

QString dump(const ordered_json &json)
{
    return QString::fromStdString(json.dump());
}

// One space goes between values and none at the ends; an empty list gives an empty string.
// estats() adds the leading space of the PVT_T items itself.
QString joined(const QList<int> &values)
{
    QStringList parts;
    for (const int v : values) {
        parts.append(QString::number(v));
    }
    return parts.join(QLatin1Char(' '));
}

// Gives one "Tag[value]" field, for example "TMax[81]". The value is not escaped, so a "]" inside
// it would end the field early for a reader.
QString item(const char *tag, const QString &value)
{
    return QLatin1String(tag) + QLatin1Char('[') + value + QLatin1Char(']');
}

// An awake miner reports 0 whatever its version. Asleep, the number depends on the firmware: 4
// when isV410() holds, otherwise 5.
QString sleepState(const FakeMinerState &s)
{
    if (!s.sleeping) {
        return QStringLiteral("0");
    }
    return s.isV410() ? QStringLiteral("4") : QStringLiteral("5");
}

// {"command":"x", ...} -> "x"; anything else -> empty.
QString jsonCommand(const QString &command)
{
    // Text that does not parse gives a null document, and a missing or non-string "command" gives
    // an empty string. Both match no name in answer() and end as an error status.
    const QJsonDocument doc = QJsonDocument::fromJson(command.toUtf8());
    return doc.isObject() ? doc.object().value(QStringLiteral("command")).toString() : QString();
}

// Shared by both spellings of the command, "setpool|" and "ascset|0,setpool,". All checks come
// before the write, so a refused command leaves the pools untouched.
bool setPool(FakeMinerState &s, const QString &fields)
{
    // admin user, admin password, pool index, url, worker, pool password
    const QStringList parts = fields.split(QLatin1Char(','));
    if (parts.size() < 6) {
        return false;
    }
    bool ok = false;
    const int slot = parts[2].toInt(&ok);
    if (!ok || slot < 0 || slot > 2) {
        return false;
    }
    // The password is the last field and may itself contain commas, so everything from the sixth
    // part on is joined again: "admin,pw,1,url,worker,a,b" stores "a,b" in slot 1.
    s.pools[slot] = {parts[3], parts[4], parts.mid(5).join(QLatin1Char(','))};
    return true;
}

} // namespace

// Needs at least one board in chipTemps and at least one chip on each board: the maxima are
// dereferenced and the average divides by the chip count.
QString TarsioReplies::estats(const FakeMinerState &s)
{
    QList<int> boardMax;
    QList<int> allChips;
    for (const auto &chips : s.chipTemps) {
        boardMax.append(*std::max_element(chips.begin(), chips.end()));
        allChips.append(chips);
    }
    // With boards {60, 70}, {65, 75} and {50, 81} the board maxima are 70, 75 and 81, so the
    // overall maximum is 81. The average is 401 / 6 in whole numbers, 66.
    const int tmax = *std::max_element(boardMax.begin(), boardMax.end());
    const int tavg = std::accumulate(allChips.begin(), allChips.end(), 0) / static_cast<int>(allChips.size());
    const QString workState = s.sleeping ? QStringLiteral("Work: In Idle, Hash Board: 3 ")
                                         : QStringLiteral("Work: In Work, Hash Board: 3 ");
    // The order here is the order in the reply. Values that follow the state are mixed with fixed
    // ones. A fan missing from the list reads as 0. Sleep sets GHSspd to 0.00 and FanR to 10%, but
    // GHSmm, GHSavg and WU keep following the stored rates. MTavg is each board's maximum less 6,
    // so 70, 75 and 81 give "64 69 75".
    QStringList items = {
        item("Ver", s.firmware),
        item("DNA", s.dna),
        item("MEMFREE", QStringLiteral("1402312")),
        item("NETFAIL", QStringLiteral("0 0 0 0 0 0 0 0")),
        item("SYSTEMSTATU", workState),
        item("Elapsed", QString::number(s.elapsed)),
        item("BOOTBY", QStringLiteral("0x04.00000000")),
        item("LW", QString::number(s.elapsed * 51)),
        item("MH", QStringLiteral("0 0 0")),
        item("DHW", QStringLiteral("0")),
        item("HW", QStringLiteral("0")),
        item("DH", QStringLiteral("1.872%")),
        item("Temp", QString::number(s.ambientTemp)),
        item("TMax", QString::number(tmax)),
        item("TAvg", QString::number(tavg)),
        item("Fan1", QString::number(s.fans.value(0))),
        item("Fan2", QString::number(s.fans.value(1))),
        item("Fan3", QString::number(s.fans.value(2))),
        item("Fan4", QString::number(s.fans.value(3))),
        item("FanR", QStringLiteral("%1%").arg(s.sleeping ? 10 : 50)),
        item("Vo", QStringLiteral("302")),
        item("PS", QStringLiteral("0 1215 2167 88 3344 2168 3492")),
        item("PLL0", QStringLiteral("3512 1896 2410 6534")),
        item("PLL1", QStringLiteral("3260 2104 2561 6427")),
        item("PLL2", QStringLiteral("3467 1895 2535 6455")),
        item("GHSspd", QString::number(s.sleeping ? 0.0 : s.ghsSpeed, 'f', 2)),
        item("DHspd", QStringLiteral("1.872%")),
        item("GHSmm", QString::number(s.ghsSpeed * 1.02, 'f', 2)),
        item("GHSavg", QString::number(s.ghsAvg, 'f', 2)),
        item("WU", QString::number(s.ghsAvg * 13.9, 'f', 2)),
        item("Freq", QStringLiteral("485.00")),
        item("Led", s.ledOn ? QStringLiteral("1") : QStringLiteral("0")),
        item("MGHS", QStringLiteral("43321.73 43905.12 44013.66")),
        item("MTmax", joined(boardMax)),
        item("MTavg", joined({boardMax.value(0) - 6, boardMax.value(1) - 6, boardMax.value(2) - 6})),
        item("TA", QStringLiteral("360")),
        item("Core", QStringLiteral("A3202")),
        item("CPU", s.cpu),
        item("PING", QStringLiteral("18")),
        item("POWS", QStringLiteral("0")),
        item("EEPROM", QStringLiteral("160 160 160")),
        item("HASHS", QStringLiteral("0 0 0")),
        item("POOLS", QStringLiteral("0 0 0")),
        item("SoftOFF", sleepState(s)),
        item("ECHU", QStringLiteral("0 0 0")),
        item("ECMM", QStringLiteral("0")),
        item("SF0", QStringLiteral("468 486 504 522")),
        item("SF1", QStringLiteral("468 486 504 522")),
        item("SF2", QStringLiteral("468 486 504 522")),
        item("PVT_T0", QLatin1Char(' ') + joined(s.chipTemps.value(0))),
        item("PVT_T1", QLatin1Char(' ') + joined(s.chipTemps.value(1))),
        item("PVT_T2", QLatin1Char(' ') + joined(s.chipTemps.value(2))),
        item("PVT_V0", QStringLiteral(" 302 301 303 302")),
        item("PVT_V1", QStringLiteral(" 301 302 302 303")),
        item("PVT_V2", QStringLiteral(" 303 301 302 301")),
        item("MW", QStringLiteral("1043 1054 1027")),
        item("MW0", QStringLiteral(" 11 12 10 13")),
        item("MW1", QStringLiteral(" 12 11 13 10")),
        item("MW2", QStringLiteral(" 10 13 12 11")),
        item("CRC", QStringLiteral("0 0 0")),
        item("FACOPTS0", QString()),
        item("FACOPTS1", QString()),
        item("FACOPTS2", QString()),
        item("ATAOPTS0", QStringLiteral("--tarsio10-freq 485 --tarsio10-voltage-level 30")),
        item("ATAOPTS1", QStringLiteral("--tarsio10-freq 485")),
        item("ATAOPTS2", QStringLiteral("--tarsio10-voltage-level 30 --power-level ") + s.workLevel),
        item("ADJ", QStringLiteral("1")),
        item("COP", QStringLiteral("0 0 0")),
        item("MPO", QStringLiteral("3300")),
        item("MVL", QStringLiteral("30")),
        item("ATABD0", QStringLiteral("485 30")),
        item("ATABD1", QStringLiteral("485 30")),
        item("ATABD2", QStringLiteral("485 30")),
        item("WORKMODE", s.workMode),
        item("WORKLEVEL", s.workLevel),
    };
    // The field is taken out entirely rather than set to zero, so a reader meets a reply without
    // it. The "[" in the prefix ties the match to this exact tag, and removing before the join
    // leaves no double space.
    if (s.noRealtimeRate) {
        items.removeIf([](const QString &text) { return text.startsWith(QLatin1String("GHSspd[")); });
    }
    // arg() applies only to the STATS literal it follows, so percent signs in the items are never
    // read as placeholders. The elapsed time appears twice, in this header and in the Elapsed
    // item.
    return textStatus(s, QStringLiteral("S"), 70, QStringLiteral("Estats"))
        + QStringLiteral("STATS=0,ID=QVX0,Elapsed=%1,Calls=0,Wait=0.000000,Max=0.000000,Min=99999999.000000,MM ID0=")
              .arg(s.elapsed)
        + items.join(QLatin1Char(' '))
        + QStringLiteral(",MM Count=1,Smart Speed=1,Voltage Level Offset=0,Nonce Mask=25|");
}

QString TarsioReplies::version(const FakeMinerState &s)
{
    // Drops the first two dash-separated parts of the firmware name: "A-B-C-D" becomes "C-D". A
    // name with fewer than three parts gives an empty version.
    const std::string v = s.firmware.section(QLatin1Char('-'), 2).toStdString();
    ordered_json json;
    json["STATUS"] = jsonStatus(s, "S", 22, "CGMiner versions");
    json["VERSION"] = ordered_json::array({ordered_json{{"CGMiner", "4.11.1"},
                                                        {"API", "3.7"},
                                                        {"STM8", "20.08.01"},
                                                        {"PROD", "TARSIO10"},
                                                        {"MODEL", s.model.toStdString()},
                                                        {"HWTYPE", "MM3v2_X3"},
                                                        {"SWTYPE", "MM310"},
                                                        {"VERSION", v},
                                                        {"LOADER", "d0d779de.00"},
                                                        {"DNA", s.dna.toStdString()},
                                                        {"MAC", s.mac.toStdString()},
                                                        {"UPAPI", "2"}}});
    json["id"] = 1;
    return dump(json);
}

QString TarsioReplies::pools(const FakeMinerState &s)
{
    // Slot 0 plays the pool in use: it alone has accepted and rejected shares, a last share time
    // and, while the miner is awake, an active stratum. The other slots are still "Alive" but
    // report zeros there.
    ordered_json list = ordered_json::array();
    for (int slot = 0; slot < s.pools.size(); ++slot) {
        const FakePool &p = s.pools[slot];
        // The miner's index makes the counts differ across a farm: index 4 gives 1012 for slot 0.
        // The accepted difficulty is 65536 times that, 66322432, worked out as an int, which holds
        // it while the count stays below 32768.
        const int accepted = 1000 + s.index * 3 + slot;
        list.push_back(ordered_json{{"POOL", slot},
                                    {"URL", p.url.toStdString()},
                                    {"Status", "Alive"},
                                    {"Priority", slot},
                                    {"Quota", 1},
                                    {"Long Poll", "N"},
                                    {"Getworks", 300 + slot},
                                    {"Accepted", slot == 0 ? accepted : 0},
                                    {"Rejected", slot == 0 ? 2 : 0},
                                    {"Works", 5000 + s.index},
                                    {"Discarded", 11},
                                    {"Stale", 0},
                                    {"Get Failures", 0},
                                    {"Remote Failures", 0},
                                    {"User", p.user.toStdString()},
                                    {"Last Share Time", slot == 0 ? s.when - 12 : 0},
                                    {"Diff1 Shares", 0},
                                    {"Proxy Type", ""},
                                    {"Proxy", ""},
                                    {"Difficulty Accepted", slot == 0 ? 65536 * accepted : 0},
                                    {"Difficulty Rejected", slot == 0 ? 131072 : 0},
                                    {"Difficulty Stale", 0},
                                    {"Last Share Difficulty", slot == 0 ? 65536 : 0},
                                    {"Work Difficulty", 65536},
                                    {"Has Stratum", true},
                                    {"Stratum Active", slot == 0 && !s.sleeping},
                                    {"Stratum URL", p.url.section(QStringLiteral("//"), 1).section(QLatin1Char(':'), 0, 0).toStdString()},
                                    {"Stratum Difficulty", 65536},
                                    {"Has Vmask", true},
                                    {"Has GBT", false},
                                    {"Best Share", 123456789 + s.index},
                                    {"Pool Rejected%", slot == 0 ? ordered_json(0.25) : ordered_json(0)},
                                    {"Pool Stale%", 0},
                                    {"Bad Work", 3},
                                    {"Current Block Height", 820000},
                                    {"Current Block Version", 536870912}});
    }
    ordered_json json;
    // The count in this message is fixed text and does not follow the length of the list.
    json["STATUS"] = jsonStatus(s, "S", 7, "3 Pool(s)");
    json["POOLS"] = list;
    json["id"] = 1;
    return dump(json);
}

QString TarsioReplies::network(const FakeMinerState &s)
{
    // The static address counts only in Static mode and only once one is set; otherwise the
    // miner's own address is reported. Going back to DHCP therefore hides the stored static
    // address without erasing it.
    const QString address = s.ipMode == QStringLiteral("Static") && !s.staticIp.isEmpty() ? s.staticIp : s.address;
    // The fields are positional, parted by single spaces. An unset one stays as an empty field, so
    // an empty second DNS server leaves a space before the closing bracket.
    return setInfo(s, item("IP", QStringList{s.ipMode, address, s.mask, s.gateway, s.dns1, s.dns2}.join(QLatin1Char(' '))));
}

QString TarsioReplies::errorStatus(const FakeMinerState &s, const QString &command)
{
    // The first character decides the syntax, so a JSON caller gets JSON even when its command is
    // malformed. The state is only read, for the time in `When`.
    if (command.startsWith(QLatin1Char('{'))) {
        ordered_json json;
        json["STATUS"] = jsonStatus(s, "E", 14, "Invalid command");
        json["id"] = 1;
        return dump(json);
    }
    return textStatus(s, QStringLiteral("E"), 14, QStringLiteral("Invalid command"));
}

// Tests run from top to bottom and the first match returns, so a longer prefix has to stand before
// a shorter one that also covers it. Changes are made before the reply is built.
QString TarsioReplies::answer(FakeMinerState &s, const QString &command)
{
    static const QString ascset = QStringLiteral("ascset|0,");
    if (command == QStringLiteral("estats")) {
        return estats(s);
    }
    if (command.startsWith(QLatin1Char('{'))) {
        const QString name = jsonCommand(command);
        if (name == QStringLiteral("version")) {
            return version(s);
        }
        if (name == QStringLiteral("pools")) {
            return pools(s);
        }
        return errorStatus(s, command);
    }
    if (command.startsWith(QStringLiteral("setpool|"))) {
        // Both this prefix and "setpool," further down are eight characters long, hence the same
        // mid(8) in each place.
        return setPool(s, command.mid(8)) ? setOk(s) : errorStatus(s, command);
    }
    if (!command.startsWith(ascset)) {
        return errorStatus(s, command);
    }

    // From here on only the part after the prefix counts: "ascset|0,led,0-1" is matched as
    // "led,0-1".
    const QString rest = command.mid(ascset.size());
    if (rest == QStringLiteral("ip")) {
        return network(s);
    }
    // Only the mode changes; the mask and gateway from an earlier static setup stay and are still
    // reported by network().
    if (rest == QStringLiteral("ip,d")) {
        s.ipMode = QStringLiteral("DHCP");
        return setOk(s);
    }
    if (rest.startsWith(QStringLiteral("ip,s,"))) {
        const QStringList parts = rest.mid(5).split(QLatin1Char(','));
        // Exactly address, mask and gateway are needed, and nothing is stored otherwise. split()
        // keeps empty parts, so "a,b," passes with an empty gateway.
        if (parts.size() != 3) {
            return errorStatus(s, command);
        }
        s.ipMode = QStringLiteral("Static");
        s.staticIp = parts[0];
        s.mask = parts[1];
        s.gateway = parts[2];
        return setOk(s);
    }
    if (rest.startsWith(QStringLiteral("dns,"))) {
        const QStringList parts = rest.mid(4).split(QLatin1Char(','));
        // value() gives an empty string for a missing part, so sending one server clears the
        // second.
        s.dns1 = parts.value(0);
        s.dns2 = parts.value(1);
        return setOk(s);
    }
    if (rest == QStringLiteral("led,0-1")) {
        s.ledOn = true;
        return setOk(s);
    }
    if (rest == QStringLiteral("led,0-0")) {
        s.ledOn = false;
        return setOk(s);
    }
    // Two queries read the same LED flag but write it differently: this one answers 1 when lit,
    // "led,0-255" answers 170. Both answer 0 when it is off, and neither changes it.
    if (rest == QStringLiteral("led,0-5")) {
        return setInfo(s, item("LED", s.ledOn ? QStringLiteral("1") : QStringLiteral("0")));
    }
    if (rest == QStringLiteral("led,0-255")) {
        return setInfo(s, item("LED", s.ledOn ? QStringLiteral("170") : QStringLiteral("0")));
    }
    // A restart wakes a sleeping miner and is counted; the LED, pools, network and work settings
    // survive it.
    if (rest == QStringLiteral("reboot,1")) {
        ++s.reboots;
        s.sleeping = false;
        return setOk(s);
    }
    // Matched by prefix, so whatever follows "softoff" is accepted and ignored. The same holds for
    // text after "softon,1" below.
    if (rest.startsWith(QStringLiteral("softoff"))) {
        s.sleeping = true;
        return setOk(s);
    }
    if (rest.startsWith(QStringLiteral("softon,1"))) {
        s.sleeping = false;
        return setOk(s);
    }
    if (rest.startsWith(QStringLiteral("setpool,"))) {
        return setPool(s, rest.mid(8)) ? setOk(s) : errorStatus(s, command);
    }
    // Must come before the plain "workmode," test, which would also match and refuse "set,1" as a
    // mode. This form stores its text unchecked, while the plain one accepts only 0, 1 or 2.
    if (rest.startsWith(QStringLiteral("workmode,set,"))) {
        s.workMode = rest.mid(13);
        return setOk(s);
    }
    if (rest.startsWith(QStringLiteral("workmode,"))) {
        const QString mode = rest.mid(9);
        if (mode != QStringLiteral("0") && mode != QStringLiteral("1") && mode != QStringLiteral("2")) {
            return errorStatus(s, command);
        }
        s.workMode = mode;
        return setOk(s);
    }
    // This and "worklevel,set," are two spellings for one setting. The text is stored unchecked
    // and shows up in estats() twice, as WORKLEVEL and at the end of ATAOPTS2.
    if (rest.startsWith(QStringLiteral("power-level-set,"))) {
        s.workLevel = rest.mid(16);
        return setOk(s);
    }
    if (rest.startsWith(QStringLiteral("worklevel,set,"))) {
        s.workLevel = rest.mid(14);
        return setOk(s);
    }
    if (rest.startsWith(QStringLiteral("upgrade,"))) {
        // `packets` counts accepted packets, so a value of 2 refuses the third one. A refusal does
        // not raise the count, so later packets are refused too until the knob changes. take() is
        // skipped here, which is why the stream is ended by hand.
        if (s.received.refusePacket >= 0 && s.received.packets == s.received.refusePacket) {
            s.received.streaming = false;
            s.received.fault = QStringLiteral("packet refused");
            return textStatus(s, QStringLiteral("E"), 14, QStringLiteral("ASC 0 set failed: upgrade packet"));
        }
        switch (FirmwareReceiver::take(s.received, rest.mid(8))) {
        case FirmwareReceiver::Verdict::Accepted:
            // take() has already counted this packet, so the first one ever accepted is reported
            // as 1. The number runs on across streams and is not the packet's own sequence number.
            return setInfo(s, QStringLiteral("upgrade packet %1 received").arg(s.received.packets));
        case FirmwareReceiver::Verdict::Complete:
            // Only the reply fails: take() has already raised `images` and stored the size and
            // checksum, so a test can still see that the whole image arrived.
            if (s.received.failImage)
                return textStatus(s, QStringLiteral("E"), 14, QStringLiteral("upgrade failed: image refused"));
            return setInfo(s, QStringLiteral("upgrade image of %1 bytes received").arg(s.received.imageSize));
        case FirmwareReceiver::Verdict::Fault:
            // refuse() has just set the fault text, so the reply names the check that failed.
            return textStatus(s, QStringLiteral("E"), 14, QStringLiteral("upgrade failed: ") + s.received.fault);
        }
    }
    return errorStatus(s, command);
}
