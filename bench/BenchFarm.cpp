/*
 * Brings up the simulated farm and the program's services for a benchmark, fills the database,
 * reads the process's own resource use and tears everything down. start() launches the farm
 * process before it opens the preferences and the database, then keeps plain pointers to the two
 * services it hands to the registry. storeMachines() and storeScanRows() go through those
 * pointers, so they need a start() that returned true; startFarm() alone leaves them null.
 */
#include "BenchFarm.h"

#include "core/cache/HiCache.h"
#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/ProcessMemory.h"
#include "miner/worker/DescriptorTable.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/WorkerStarter.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// The variables are set even if the folder could not be made, so isValid() has to be checked
// before anything relies on them.
BenchHome::BenchHome()
{
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
}

// Defined here because the header only forward-declares QProcess, which the vector of owning
// pointers needs complete.
BenchFarm::BenchFarm() = default;

void BenchFarm::prepareProcess()
{
    ProcessMemory::configure();
    DescriptorTable::reserve();
}

BenchFarm::~BenchFarm()
{
    // Workers go first, while the services and the farm they talk to still exist.
    FanOut::endAllWorkers(10000);
    // Built on the database service's ipDao(), so it is removed before that service.
    ServiceRegistry::instance().remove<PlaceService>();
    ServiceRegistry::instance().remove<DbService>();
    for (const std::unique_ptr<QProcess> &farm : m_farms) {
        farm->terminate();
        farm->waitForFinished(5000);
    }
}

// Blocks until the farm prints its ready line, which is taken as the sign that the benchmark may
// go on.
bool BenchFarm::addFarm(int tarsioCount, int antminerCount, int replyDelayMs, const QString &firstAddress, int hostile)
{
    auto farm = std::make_unique<QProcess>();
    farm->setProgram(QStringLiteral(DORVIK_FAKE_FARM));
    farm->setArguments({QStringLiteral("--tarsio"), QString::number(tarsioCount), QStringLiteral("--antminer"),
                        QString::number(antminerCount), QStringLiteral("--base"), firstAddress,
                        QStringLiteral("--delay-ms"), QString::number(replyDelayMs), QStringLiteral("--threads"),
                        QStringLiteral("8"), QStringLiteral("--hostile"), QString::number(hostile)});
    // A benchmark stopped by Ctrl+C or a signal never reaches its destructor: the kernel ends
    // the farm then, or it would keep the addresses every later benchmark binds.
    const pid_t benchmark = ::getpid();
    // Runs in the child between fork and exec. If the benchmark died before prctl took effect, no
    // signal would ever come; the parent id then differs from the one captured before the fork,
    // and the child exits. Linux ties the signal to the thread that forked, so call addFarm() from
    // a thread that outlives the farm.
    farm->setChildProcessModifier([benchmark] {
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != benchmark)
            ::_exit(1);
    });
    // Only stderr is passed through; stdout stays readable here for the ready line.
    farm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    farm->start();
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains("Stop with Ctrl+C")) {
        if (clock.elapsed() > 60000 || farm->state() == QProcess::NotRunning) {
            std::fprintf(stderr, "%s: the simulated farm did not start\n", m_benchName);
            return false;
        }
        farm->waitForReadyRead(1000);
        // Output is gathered across reads, since the ready line may arrive in pieces.
        out += farm->readAllStandardOutput();
    }
    // Kept only once ready. On the failure path above, the local pointer destroys the QProcess,
    // which kills a child still running.
    m_farms.push_back(std::move(farm));
    return true;
}

bool BenchFarm::start(const BenchHome &home, const char *benchName)
{
    return start(home, benchName, Shape());
}

bool BenchFarm::storeMachines(const Shape &shape) const
{
    QList<MachineLogModel> records;
    for (int i = 0; i < shape.tarsio + shape.antminer; ++i) {
        MachineLogModel record;
        record.placeId = m_places->currentPlaceId();
        record.ip = FakeFarm::addressAt(base(), i);
        record.dna = QStringLiteral("dna-%1").arg(i);
        // The index decides the family: with the standard shape 0 to 999 are Tarsio and 1000 to
        // 1999 the other, at consecutive indexes from base().
        record.machineType = i < shape.tarsio ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
        records.append(record);
    }
    if (!m_db->machineDao().saveBatchMachineLog(records)) {
        std::fprintf(stderr, "%s: the machine records could not be stored\n", m_benchName);
        return false;
    }
    return true;
}

bool BenchFarm::storeScanRows(const QString &segment, const QString &firstAddress, int count) const
{
    // The segment is registered first, and a refusal leaves before any row is written. A current
    // place must exist, as it is dereferenced here.
    if (const Result<void> listed = m_places->addNetworkSegment(*m_places->currentPlace(), segment, QString()); !listed) {
        std::fprintf(stderr, "%s: %s\n", m_benchName, qPrintable(listed.error()));
        return false;
    }
    QList<ScanIpModel> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ScanIpModel row;
        row.placeId = m_places->currentPlaceId();
        row.ipSegment = segment;
        row.ip = FakeFarm::addressAt(firstAddress, i);
        row.port = 4028;
        rows.append(row);
    }
    const Result<void> saved = m_db->ipDao().saveBatchScanIp(rows);
    if (!saved)
        std::fprintf(stderr, "%s: the scan list could not be stored: %s\n", m_benchName, qPrintable(saved.error()));
    return saved.isOk();
}

// This is a high-water mark that never falls, so a reading also covers whatever ran earlier in the
// process.
double BenchFarm::peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Covers all threads since the process began, so a caller subtracts two readings to time one
// stretch, as runShards() does.
double BenchFarm::cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BenchFarm::keepWorkerThreads(int count)
{
    WorkerStarter::reserve(count);
    // Sleeps until an event arrives and only then checks again, so it needs the application object
    // and a thread that receives events.
    while (!WorkerStarter::isIdle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool BenchFarm::startFarm(const char *benchName, const Shape &shape)
{
    // Done before the farm is launched, because a child process inherits the limit.
    FakeFarm::raiseOpenFileLimit();
    // Set before addFarm(), whose error message prints it. Only the pointer is kept, so the name
    // must outlive this object.
    m_benchName = benchName;
    return addFarm(shape.tarsio, shape.antminer, shape.delayMs, base(), shape.hostile);
}

bool BenchFarm::start(const BenchHome &home, const char *benchName, const Shape &shape)
{
    // Qt builds its per-application folders from these two names, so they are set before
    // preferences or database are opened.
    QCoreApplication::setOrganizationName(QStringLiteral("dorvik-bench"));
    QCoreApplication::setApplicationName(QString::fromLatin1(benchName));
    QDir::setCurrent(home.path());
    if (!startFarm(benchName, shape))
        return false;

    // A failure from here on leaves the farm running in m_farms until the destructor ends it.
    if (!HiCache::preInit()) {
        std::fprintf(stderr, "%s: the preferences could not be opened\n", benchName);
        return false;
    }
    Result<std::unique_ptr<DbService>> opened = DbService::init();
    if (!opened) {
        std::fprintf(stderr, "%s: %s\n", benchName, qPrintable(opened.error()));
        return false;
    }
    // The database service comes first, since PlaceService is built from its ipDao().
    m_db = ServiceRegistry::instance().put(std::move(opened).value());
    m_places = ServiceRegistry::instance().put(PlaceService::init(m_db->ipDao()));
    return true;
}
