// Runs a simulated farm on loopback until killed, so Dorvik can be tried without miners.
#include "support/FakeFarm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

int number(const QCommandLineParser &parser, const QString &name, bool *ok)
{
    bool good = false;
    const int value = parser.value(name).toInt(&good);
    if (!good || value < 0) {
        *ok = false;
    }
    return value;
}

// A listener a miner, and the connections of a wide run on top: a descriptor table that has to
// double while the serving threads run holds every one of them up for a kernel grace period,
// which would show as late replies. Grown here, while the farm has a single thread.
void growDescriptorTable(int miners)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const int highest = int(std::min<rlim_t>(rlim_t(miners) + 4096, limit.rlim_cur) - 1);
    const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (spare < 0)
        return;
    if (::dup2(spare, highest) == highest)
        ::close(highest);
    ::close(spare);
}

// What broken or malicious miners do to a client, in turn: send far too much, send right up
// to a client's bound, list a million items, nest without end, trickle, and never stop.
std::vector<FakeMinerBehaviour> hostileBehaviours()
{
    using Answer = FakeMinerBehaviour::Answer;
    FakeMinerBehaviour huge;
    huge.answer = Answer::Flood;
    huge.floodBytes = 100 * 1024 * 1024;
    FakeMinerBehaviour full = huge;
    full.floodBytes = 4 * 1024 * 1024;
    FakeMinerBehaviour items;
    items.fixedReply = QStringLiteral(R"({"STATUS":[{"STATUS":"S"}],"STATS":[)") + QStringLiteral("{},").repeated(1'000'000)
                     + QStringLiteral("{}]}");
    FakeMinerBehaviour deep;
    deep.fixedReply = QStringLiteral("[").repeated(1'000'000) + QStringLiteral("]").repeated(1'000'000);
    FakeMinerBehaviour slow;
    slow.chunkBytes = 8;
    slow.chunkGapMs = 20;
    FakeMinerBehaviour endless;
    endless.answer = Answer::Flood;
    return {huge, full, items, deep, slow, endless};
}

// `count` miners spread evenly over the farm take the hostile behaviours in turn.
void makeHostile(FakeFarm &farm, int count)
{
    const std::vector<FakeMinerBehaviour> kinds = hostileBehaviours();
    const int miners = farm.size();
    count = std::min(count, miners);
    for (int i = 0; i < count; ++i)
        farm.setBehaviour(int(qint64(i) * miners / count), kinds[size_t(i) % kinds.size()]);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake_farm"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated miners of both families on loopback, port 4028."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("tarsio"), QStringLiteral("Number of the maker's miners."), QStringLiteral("n"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("antminer"), QStringLiteral("Number of Antminers."), QStringLiteral("n"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("base"), QStringLiteral("First address (127.x.y.z)."), QStringLiteral("address"), QStringLiteral("127.0.10.1")});
    parser.addOption({QStringLiteral("delay-ms"), QStringLiteral("Every reply waits this long."), QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("threads"), QStringLiteral("Serving threads."), QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("hostile"), QStringLiteral("Miners, spread over the farm, that flood, trickle, nest or list without end."), QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("no-serials"), QStringLiteral("The Antminers' stats replies carry no \"sn\".")});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool ok = true;
    FakeFarmOptions options;
    options.tarsio = number(parser, QStringLiteral("tarsio"), &ok);
    options.antminer = number(parser, QStringLiteral("antminer"), &ok);
    options.base = parser.value(QStringLiteral("base"));
    options.threads = number(parser, QStringLiteral("threads"), &ok);
    const int delay = number(parser, QStringLiteral("delay-ms"), &ok);
    const int hostile = number(parser, QStringLiteral("hostile"), &ok);
    if (!ok) {
        err << "fake_farm: counts and delays are whole numbers of 0 or more\n";
        return 2;
    }

    growDescriptorTable(options.tarsio + options.antminer);
    FakeFarm farm;
    if (!farm.start(options)) {
        err << "fake_farm: " << farm.error() << '\n';
        return 1;
    }
    if (parser.isSet(QStringLiteral("no-serials"))) {
        for (int i = options.tarsio; i < farm.size(); ++i) {
            FakeMinerState state = farm.state(i);
            state.dna.clear();
            farm.setState(i, state);
        }
    }
    if (delay > 0) {
        FakeMinerBehaviour slow;
        slow.delayMs = delay;
        farm.setBehaviourAll(slow);
    }
    makeHostile(farm, hostile);

    if (farm.size() > 0) {
        out << "fake_farm: " << options.tarsio << " Tarsio on " << farm.address(0);
        if (options.tarsio > 0) {
            out << " .. " << farm.address(options.tarsio - 1);
        }
        out << ", " << options.antminer << " Antminer";
        if (options.antminer > 0) {
            out << " on " << farm.address(options.tarsio) << " .. " << farm.address(farm.size() - 1);
        }
        out << ", port " << farm.port() << ". Stop with Ctrl+C.\n";
    } else {
        out << "fake_farm: no miners. Stop with Ctrl+C.\n";
    }
    out.flush();

    return app.exec();
}
