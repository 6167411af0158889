// Parses statistics replies of both families on one thread for about a second each and prints
// how many replies per second went through. The replies are generated here, a few kilobytes
// each, with per-chip lists as long as a full hash board's. The last line is
// "tarsio_per_s=N antminer_per_s=N". The line before it gives whole scan results per second:
// the five texts of a scan result, as the test miner answers, through the scan's parse with a
// pool and a temperature trigger, as the fleet page's saving step runs it on the UI thread.

#include "miner/parse/AntminerReplyParser.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/parse/ScanResultParser.h"
#include "support/AntminerReplies.h"
#include "support/FakeMinerState.h"
#include "support/TarsioReplies.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kVariants = 32;
// The least time a measurement runs. The clock is read between full passes over the replies, so a
// run ends a little later than this.
constexpr auto kRunTime = std::chrono::seconds(1);

// Gives count numbers joined by spaces, all from base to base + 16. For example numbers(4, 480, 6)
// gives "480 486 492 481", since 3 * 6 = 18 wraps round to 1. A step that is no multiple of 17
// passes through all 17 values before it repeats.
QString numbers(int count, int base, int step)
{
    QStringList values;
    for (int i = 0; i < count; ++i)
        values.append(QString::number(base + (i * step) % 17));
    return values.join(QLatin1Char(' '));
}

// Builds one statistics reply whose numbers shift with the variant, so the parser does not see the
// same text over and over. The same variant always gives the same reply, which keeps runs
// comparable.
QString tarsioReply(int variant)
{
    // 120 readings, whose base moves through 60 to 66 with the variant: variant 8 starts at 61.
    // The same text is used for all three temperature lists.
    const QString chips = numbers(120, 60 + variant % 7, 3);
    // The reply is joined from three templates, and the placeholder numbers start again at %1 in
    // each, because arg binds to its own template before the plus signs join them. A percent sign
    // followed by a bracket, as in DH and FanR, is no placeholder and stays as it is. A value
    // added to one template must be placed in that template's own arg order.
    return QStringLiteral("STATUS=S,When=%1,Code=70,Msg=Estats,Description=cgminer 4.11.1|STATS=0,ID=QVX0,"
                          "Elapsed=%2,Calls=0,Wait=0.000000,Max=0.000000,Min=99999999.000000,MM ID0=")
               .arg(1718000000 + variant)
               .arg(9956 + variant)
           + QStringLiteral("Ver[2957-xx-23081801_8decc26_fc106ca] DNA[0201000%1] MEMFREE[1296284] "
                            "NETFAIL[0 0 0 0 0 0 0 0] SYSTEMSTATU[Work: In Work, Hash Board: 3 ] Elapsed[%2] "
                            "BOOTBY[0x04.00000000] LW[1052648] MH[0 0 0] DHW[1] HW[0] DH[1.803%] Temp[%3] TMax[81] "
                            "TAvg[74] Fan1[4147] Fan2[4130] Fan3[4166] Fan4[4152] FanR[50%] Vo[323] "
                            "PS[0 1213 1268 237 3007 1269 3094] PLL0[3290 1924 1843 1367] PLL1[3014 2196 1918 1296] "
                            "PLL2[3330 1935 1742 1417] GHSspd[%4.22] DHspd[1.803%] GHSmm[138270.92] GHSavg[%5.05] "
                            "WU[1827474.02] Freq[496.47] Led[0] MGHS[43478.21 44094.58 43239.26] MTmax[81 82 79] "
                            "MTavg[74 75 73] TA[480] Core[A3197S] CPU[V410] PING[23] POWS[0] EEPROM[160 160 160] "
                            "HASHS[0 0 0] POOLS[0] SoftOFF[0] ECHU[0 0 0] ECMM[0] ")
                 .arg(variant, 9, 10, QLatin1Char('0'))
                 .arg(9956 + variant)
                 .arg(25 + variant % 10)
                 .arg(131000 + variant * 37)
                 .arg(130000 + variant * 41)
           + QStringLiteral("SF0[%1] SF1[%1] SF2[%1] PVT_T0[ %2] PVT_T1[ %2] PVT_T2[ %2] PVT_V0[%3] PVT_V1[%3] "
                            "PVT_V2[%3] MW[1201920 1201536 1201664] MW0[ %4] MW1[ %4] MW2[ %4] CRC[0 0 0] "
                            "FACOPTS0[] FACOPTS1[] FACOPTS2[] ATAOPTS0[--tarsio10-freq 480] "
                            "ATAOPTS1[--tarsio10-voltage-level 20] "
                            "ATAOPTS2[--tarsio10-freq 480 --tarsio10-voltage-level 20 --power-level %5] ADJ[1] "
                            "COP[0 0 0] MPO[3300] MVL[87] ATABD0[496.47 496.47 496.47] ATABD1[495.12 495.12 495.12] "
                            "ATABD2[494.03 494.03 494.03] WORKMODE[1] WORKLEVEL[5],MM Count=1,Smart Speed=1,"
                            "Voltage Level Offset=0,Nonce Mask=25|")
                 .arg(numbers(4, 480, 6), chips, numbers(120, 300, 1), numbers(120, 9, 2))
                 .arg(variant % 4);
}

// Builds the JSON reply from the inside out: the temperatures of a chain, then the three chain
// objects, then the frame around them. Both lists are joined with commas, so no comma trails the
// last entry and the JSON stays valid.
QString antminerReply(int variant)
{
    QStringList chains;
    for (int chain = 0; chain < 3; ++chain) {
        QStringList temps;
        // Values run from 60 to 79. Chip 3 of chain 1 in variant 2 gives 21 + 1 + 2 = 24, which
        // wraps to 4 and makes 64. As 7 and 20 share no factor, the 126 chips pass through all
        // twenty values.
        for (int chip = 0; chip < 126; ++chip)
            temps.append(QString::number(60 + (chip * 7 + chain + variant) % 20));
        chains.append(QStringLiteral(R"({"index":%1,"freq_avg":525,"rate_ideal":34666.66,"rate_real":34700.12,)"
                                     R"("asic_num":126,"temp_pic":[55,56,57,58],"temp_pcb":[50,51,52,53],)"
                                     R"("temp_chip":[%2],"hw":0,"sn":"JYZZEXBBCJ%3%1"})")
                          .arg(chain)
                          .arg(temps.join(QLatin1Char(',')))
                          .arg(variant, 6, 10, QLatin1Char('0')));
    }
    // The chain objects go in with the last arg, after the plain numbers, as the placeholders are
    // filled from the lowest number up.
    return QStringLiteral(R"({"STATUS":{"STATUS":"S","WHEN":"%1","Msg":"stats","api_version":"1.0.0"},)"
                          R"("INFO":{"miner_version":"uart_trans.1.3","CompileTime":"Mon Jan 1 00:00:00 CST 2024",)"
                          R"("type":"Antminer S19j Pro"},"STATS":[{"elapsed":%2,"rate_5s":104123.45,)"
                          R"("rate_30m":102345.6,"rate_avg":101234.5,"rate_ideal":104000,"rate_unit":"GH/s",)"
                          R"("chain_num":3,"fan_num":4,"fan":[5400,5460,5520,5600],"hwp_total":0.0,)"
                          R"("miner-mode":0,"freq-level":100,"ambient_temp":%3,"chain":[%4]}]})")
        .arg(1718000000 + variant)
        .arg(86400 + variant)
        .arg(25 + variant % 10)
        .arg(chains.join(QLatin1Char(',')));
}

// Parses the replies round-robin until the run time is over; replies per second, or -1 when
// one of them did not parse.
long long perSecond(const QStringList &replies, const std::function<bool(const QString &)> &parse)
{
    // Counts whole passes, so all variants weigh the same in the rate and the clock is read once a
    // pass instead of once a reply. An empty list would run out the time and return 0, which main
    // treats as a failure.
    long long count = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (elapsed < kRunTime) {
        for (const QString &reply : replies) {
            if (!parse(reply))
                return -1;
        }
        count += replies.size();
        elapsed = Clock::now() - start;
    }
    // Divides by the time really taken, not by the one second asked for, so the overrun of the
    // last pass does not raise the rate. For example, 20 000 replies in 1.25 s give 16 000.
    return static_cast<long long>(static_cast<double>(count) / std::chrono::duration<double>(elapsed).count());
}

// The five texts of one answered scan result, as the scan worker hands them over.
QStringList scanResult(FakeMinerFamily family, int index)
{
    // The address is made from the index by the same rule as in scanRecordsPerSecond, so a
    // result's state and the address passed to the parser agree.
    const FakeMinerState state = FakeMinerState::forIndex(family, index, QStringLiteral("127.0.10.%1").arg(1 + index));
    if (family == FakeMinerFamily::Tarsio)
        return {TarsioReplies::estats(state), TarsioReplies::version(state), TarsioReplies::pools(state),
                TarsioReplies::network(state), QStringLiteral("tarsio")};
    // The order of the five texts is fixed: statistics, version, pools, network, family name. An
    // Antminer result leaves the version and the network texts null but keeps their places, so the
    // pools stay third and the family name last.
    return {AntminerReplies::stats(state), QString(), AntminerReplies::pools(state), QString(),
            QStringLiteral("antminer")};
}

// Scan results of both families alternately, replies per second, or -1 when one failed.
long long scanRecordsPerSecond()
{
    // Results and addresses are filled side by side and read by the same index below, so they must
    // keep the same length and order. Even indexes are of the first family and odd ones of the
    // second, 16 of each.
    QList<QStringList> results;
    QStringList addresses;
    for (int i = 0; i < kVariants; ++i) {
        results.append(scanResult(i % 2 == 0 ? FakeMinerFamily::Tarsio : FakeMinerFamily::Antminer, i));
        addresses.append(QStringLiteral("127.0.10.%1").arg(1 + i));
    }
    // The test miner's pool addresses, so the address test passes without a log line.
    const PoolModel preset{QStringLiteral("p1"), QStringLiteral("main"), QStringLiteral("farm.w"),
                           QStringLiteral("stratum+tcp://pool1.example.invalid:3333"),
                           QStringLiteral("stratum+tcp://pool2.example.invalid:3333"),
                           QStringLiteral("stratum+tcp://pool3.example.invalid:3333"), std::nullopt};
    // The first trigger names "main", the same text the preset above carries, and the second holds
    // the limit 80. Both carry the farm "farm", the same value that is passed to the parser below.
    const QList<TriggerModel> triggers{
        {QStringLiteral("t1"), QStringLiteral("farm"), QStringLiteral("1"), QStringLiteral("main"), std::nullopt, true},
        {QStringLiteral("t2"), QStringLiteral("farm"), QStringLiteral("2"), QStringLiteral("80"), QStringLiteral("1"),
         true}};
    const std::optional<QString> farm = QStringLiteral("farm");

    long long count = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (elapsed < kRunTime) {
        for (qsizetype i = 0; i < results.size(); ++i) {
            // A result that fails to parse ends the whole measurement with -1, so a rate is never
            // reckoned from partly failed work. The one-element preset list is built anew for each
            // call, inside the timed loop.
            if (!ScanResultParser::parse(results[i], addresses[i], farm, triggers, {preset}).isOk())
                return -1;
        }
        count += results.size();
        elapsed = Clock::now() - start;
    }
    return static_cast<long long>(static_cast<double>(count) / std::chrono::duration<double>(elapsed).count());
}

} // namespace

int main()
{
    // A failure would log; keep any app.log out of the caller's folder.
    QTemporaryDir dir;
    // The folder object lives to the end of main, so the working folder exists for as long as the
    // parsers may write to it.
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "parse_bench: no temporary folder\n");
        return 1;
    }

    // All replies are generated before the first measurement, so building them costs the rates
    // nothing.
    QStringList tarsio;
    QStringList antminer;
    for (int i = 0; i < kVariants; ++i) {
        tarsio.append(tarsioReply(i));
        antminer.append(antminerReply(i));
    }
    // Shows the first variant of each family as a sample. The sizes are QString lengths, not
    // bytes.
    std::printf("reply sizes: tarsio %lld chars, antminer %lld chars\n", static_cast<long long>(tarsio[0].size()),
                static_cast<long long>(antminer[0].size()));

    const long long tarsioRate = perSecond(tarsio, [](const QString &reply) {
        return ParseMachineLogUtils::parse(reply).isOk();
    });
    std::printf("tarsio statistics replies: %lld per second\n", tarsioRate);

    // Each reply fills a fresh record, so no field is carried over from the one before.
    // fillStatistics returns an optional that holds a value when it fails, hence the negation.
    const long long antminerRate = perSecond(antminer, [](const QString &reply) {
        MachineLogModel record;
        return !AntminerReplyParser::fillStatistics(record, reply).has_value();
    });
    std::printf("antminer statistics replies: %lld per second\n", antminerRate);

    const long long recordRate = scanRecordsPerSecond();
    // The time per record is the inverse of the rate: 20 000 a second are 50.0 us. The test for
    // above zero keeps a failed run from printing a negative time.
    std::printf("scan results (five texts, both families): %lld records per second, %.1f us per record\n",
                recordRate, recordRate > 0 ? 1e6 / static_cast<double>(recordRate) : 0.0);

    std::printf("tarsio_per_s=%lld antminer_per_s=%lld\n", tarsioRate, antminerRate);
    // A failed parse gives -1 and a run that counted nothing gives 0; either one in any of the
    // three rates makes the exit code 1. The lines are printed first, so the failing rate can
    // still be read.
    return tarsioRate > 0 && antminerRate > 0 && recordRate > 0 ? 0 : 1;
}
