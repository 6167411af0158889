/*
 * Builds the starting state of a simulated miner from its family, index and address alone. The
 * remainders spread the readings within fixed ranges, so neighbouring miners differ while a given
 * index yields the same values again.
 */
#include "FakeMinerState.h"

#include <QStringList>

FakeMinerState FakeMinerState::forIndex(FakeMinerFamily family, int index, const QString &address)
{
    FakeMinerState s;
    s.family = family;
    s.index = index;
    s.address = address;
    const bool tarsio = family == FakeMinerFamily::Tarsio;

    // Index 10 gives "020100000000000a" for a Tarsio miner and "JYZZB0000000A" for an Antminer.
    s.dna = tarsio ? QStringLiteral("0201%1").arg(index, 12, 16, QLatin1Char('0'))
                   : QStringLiteral("JYZZB%1").arg(index, 8, 16, QLatin1Char('0')).toUpper();
    // Indexes 4, 9, 14 and so on are the V410 boards.
    s.cpu = tarsio ? (index % 5 == 4 ? QStringLiteral("V410") : QStringLiteral("A40i")) : QString();
    s.model = tarsio ? QStringLiteral("2957") : QStringLiteral("Antminer S19j Pro");
    s.firmware = tarsio ? QStringLiteral("2957-xx-23081801_8decc26_fc106ca") : QStringLiteral("uart_trans.4.2");
    // The index fills the last four bytes, highest first: 258 gives 02:00:00:00:01:02. The leading
    // 02 marks a locally administered address.
    s.mac = QStringLiteral("02:00:%1:%2:%3:%4")
                .arg((index >> 24) & 0xff, 2, 16, QLatin1Char('0'))
                .arg((index >> 16) & 0xff, 2, 16, QLatin1Char('0'))
                .arg((index >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                .arg(index & 0xff, 2, 16, QLatin1Char('0'));
    // Index 100 leaves 3, so its speed is 100000 + 3 * 311.25 = 100933.75.
    s.ghsSpeed = 100000.0 + (index % 97) * 311.25;
    s.ghsAvg = s.ghsSpeed - 150.5;
    s.ambientTemp = 20 + index % 11;
    for (int board = 0; board < 3; ++board) {
        QList<int> chips;
        for (int chip = 0; chip < 4; ++chip) {
            // Temperatures stay within 65 to 81; index 2, board 1, chip 3 gives 65 + 8 = 73.
            chips.append(65 + (index + board * 3 + chip) % 17);
        }
        s.chipTemps.append(chips);
    }
    s.fans = {4000 + index % 600, 4100 + index % 500, 4200 + index % 400, 4300 + index % 300};
    s.elapsed = 3600 + index * 7;
    s.when = 1700000000 + index;

    for (int slot = 0; slot < 3; ++slot) {
        s.pools.append({QStringLiteral("stratum+tcp://pool%1.example.invalid:3333").arg(slot + 1),
                        QStringLiteral("farm.m%1").arg(index),
                        QStringLiteral("x")});
    }

    const QStringList octets = address.split(QLatin1Char('.'));
    s.ipMode = QStringLiteral("DHCP");
    s.mask = QStringLiteral("255.255.255.0");
    s.gateway = octets.size() == 4 ? QStringList(octets.mid(0, 3)).join(QLatin1Char('.')) + QStringLiteral(".254") : QString();
    s.dns1 = QStringLiteral("127.0.0.53");
    s.dns2 = QStringLiteral("127.0.0.54");
    return s;
}
