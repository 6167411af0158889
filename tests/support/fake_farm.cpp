// Runs a simulated farm on loopback until killed, so Dorvik can be tried without miners.
#include "support/FakeFarm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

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
