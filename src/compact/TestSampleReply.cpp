/*
 * Builds one fixed miner reply in the cgminer stats form, as sample input that needs no machine.
 * The body is a row of name[value] items joined by spaces, some written out and some computed per
 * chip, set between a status header and a short trailer. Nothing in it depends on time or chance,
 * so each run gives the same text, and it is built once, on the first call.
 */
#include "TestSampleReply.h"

#include <QStringList>

namespace {

// Sets the length of the computed lists. The "--hash-asic 126" texts in the ATAOPTS items are
// plain literals and don't follow a change made here.
constexpr int kChips = 126;

// One value per chip, each `base` plus a small step that repeats.
QString chipList(int base, int period)
{
    QStringList values;
    // The remainder is taken before the sum, so the values climb from base to base + period - 1
    // and start over. chipList(68, 9) runs from 68 to 76, is back at 68 for chip 9 and fills 14
    // whole rounds. The period must not be 0.
    for (int chip = 0; chip < kChips; ++chip)
        values.append(QString::number(base + chip % period));
    return values.join(QLatin1Char(' '));
}

QString item(const QString &name, const QString &value)
{
    // item("Temp", "23") gives Temp[23]. The value is not escaped, so it must not hold a closing
    // bracket; spaces and commas may occur, as in SYSTEMSTATU. An empty value still leaves its
    // brackets, as in FACOPTS0[].
    return name + QLatin1Char('[') + value + QLatin1Char(']');
}

QString build()
{
    // The items appear in the reply in the order of this list. Since values hold spaces
    // themselves, the brackets and not the spaces mark where an item ends.
    QStringList items{
        item(QStringLiteral("Ver"), QStringLiteral("2957-xx-24010101_dorvik0_sample")),
        item(QStringLiteral("DNA"), QStringLiteral("0201000012ab34cd")),
        item(QStringLiteral("MEMFREE"), QStringLiteral("1296284")),
        item(QStringLiteral("NETFAIL"), QStringLiteral("0 0 0 0 0 0 0 0")),
        item(QStringLiteral("SYSTEMSTATU"), QStringLiteral("Work: In Work, Hash Board: 3 ")),
        item(QStringLiteral("Elapsed"), QStringLiteral("9956")),
        item(QStringLiteral("BOOTBY"), QStringLiteral("0x04.00000000")),
        item(QStringLiteral("LW"), QStringLiteral("1052648")),
        item(QStringLiteral("MH"), QStringLiteral("0 0 0")),
        item(QStringLiteral("DHW"), QStringLiteral("0")),
        item(QStringLiteral("HW"), QStringLiteral("0")),
        item(QStringLiteral("DH"), QStringLiteral("1.803%")),
        item(QStringLiteral("Temp"), QStringLiteral("23")),
        item(QStringLiteral("TMax"), QStringLiteral("82")),
        item(QStringLiteral("TAvg"), QStringLiteral("75")),
        item(QStringLiteral("Fan1"), QStringLiteral("4147")),
        item(QStringLiteral("Fan2"), QStringLiteral("4130")),
        item(QStringLiteral("FanR"), QStringLiteral("50%")),
        item(QStringLiteral("Vo"), QStringLiteral("323")),
        item(QStringLiteral("PS"), QStringLiteral("0 1213 1268 237 3007 1269 3094")),
        item(QStringLiteral("PLL0"), QStringLiteral("3290 1924 1843 1367")),
        item(QStringLiteral("PLL1"), QStringLiteral("3014 2196 1918 1296")),
        item(QStringLiteral("PLL2"), QStringLiteral("3330 1935 1742 1417")),
        item(QStringLiteral("GHSspd"), QStringLiteral("131976.22")),
        item(QStringLiteral("DHspd"), QStringLiteral("1.803%")),
        item(QStringLiteral("GHSmm"), QStringLiteral("138270.92")),
        item(QStringLiteral("GHSavg"), QStringLiteral("132787.12")),
        item(QStringLiteral("WU"), QStringLiteral("1827474.02")),
        item(QStringLiteral("Freq"), QStringLiteral("496.47")),
        item(QStringLiteral("Led"), QStringLiteral("0")),
        item(QStringLiteral("MGHS"), QStringLiteral("43478.21 44094.58 43239.26")),
        item(QStringLiteral("MTmax"), QStringLiteral("81 82 79")),
        item(QStringLiteral("MTavg"), QStringLiteral("74 75 73")),
        item(QStringLiteral("TA"), QStringLiteral("378")),
        item(QStringLiteral("Core"), QStringLiteral("R5521M")),
        item(QStringLiteral("PING"), QStringLiteral("23")),
        item(QStringLiteral("POWS"), QStringLiteral("0")),
        item(QStringLiteral("EEPROM"), QStringLiteral("160 160 160")),
        item(QStringLiteral("HASHS"), QStringLiteral("0 0 0")),
        item(QStringLiteral("POOLS"), QStringLiteral("0")),
        item(QStringLiteral("SoftOFF"), QStringLiteral("0")),
        item(QStringLiteral("ECHU"), QStringLiteral("0 0 0")),
        item(QStringLiteral("ECMM"), QStringLiteral("0")),
        item(QStringLiteral("SF0"), QStringLiteral("480 486 492 498")),
        item(QStringLiteral("SF1"), QStringLiteral("481 487 493 499")),
        item(QStringLiteral("SF2"), QStringLiteral("482 488 494 500")),
    };
    // The base rises by one per board, which keeps the three lists apart: board 0 runs from 68 to
    // 76 and board 2 from 70 to 78.
    for (int board = 0; board < 3; ++board)
        items.append(item(QStringLiteral("PVT_T%1").arg(board), chipList(68 + board, 9)));
    // With a period of 11 the 126 chips don't fill whole rounds. Board 0 runs from 305 to 315
    // eleven times and then ends on 309, since 125 % 11 is 4.
    for (int board = 0; board < 3; ++board)
        items.append(item(QStringLiteral("PVT_V%1").arg(board), chipList(305 + board, 11)));
    // Shares its first letters with MW0 to MW2 below, so a search for this item has to include the
    // opening bracket.
    items.append(item(QStringLiteral("MW"), QStringLiteral("1201920 1201536 1201664")));
    for (int board = 0; board < 3; ++board)
        items.append(item(QStringLiteral("MW%1").arg(board), chipList(9 + board, 5)));
    items += QStringList{
        item(QStringLiteral("CRC"), QStringLiteral("0 0 0")),
        item(QStringLiteral("FACOPTS0"), QString()),
        item(QStringLiteral("FACOPTS1"), QString()),
        item(QStringLiteral("FACOPTS2"), QString()),
        item(QStringLiteral("ATAOPTS0"), QStringLiteral("--tarsio10-freq 480 --hash-asic 126")),
        item(QStringLiteral("ATAOPTS1"), QStringLiteral("--tarsio10-voltage-level 20 --hash-asic 126")),
        item(QStringLiteral("ATAOPTS2"),
             QStringLiteral("--tarsio10-freq 480 --tarsio10-voltage-level 20 --hash-asic 126 --power-level 0")),
        item(QStringLiteral("ADJ"), QStringLiteral("1")),
        item(QStringLiteral("COP"), QStringLiteral("0 0 0")),
        item(QStringLiteral("MPO"), QStringLiteral("3300")),
        item(QStringLiteral("MVL"), QStringLiteral("87")),
        item(QStringLiteral("ATABD0"), QStringLiteral("496.47 496.47 496.47")),
        item(QStringLiteral("ATABD1"), QStringLiteral("495.12 495.12 495.12")),
        item(QStringLiteral("ATABD2"), QStringLiteral("494.03 494.03 494.03")),
        item(QStringLiteral("WORKMODE"), QStringLiteral("1")),
    };
    // Each vertical bar closes a section: the first ends the status part, the last ends the stats
    // part. The items follow "MM ID0=" directly, and the comma before "MM Count" ends them. The
    // elapsed time stands both here and in the Elapsed item, so the two have to be changed
    // together.
    return QStringLiteral("STATUS=S,When=9963,Code=70,Msg=CGMiner stats,Description=cgminer 4.11.1|"
                          "STATS=0,ID=QVX100,Elapsed=9956,Calls=0,Wait=0.000000,Max=0.000000,Min=99999999.000000,"
                          "MM ID0=")
        + items.join(QLatin1Char(' '))
        + QStringLiteral(",MM Count=1,Smart Speed=1,Voltage Level Offset=0,Nonce Mask=25|");
}

} // namespace

const QString &TestSampleReply::text()
{
    // A local static is built on the first call, once even when several threads ask together, and
    // the returned reference stays valid until the program ends.
    static const QString sample = build();
    return sample;
}
