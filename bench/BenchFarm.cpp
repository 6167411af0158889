#include "BenchFarm.h"

#include "core/cache/HiCache.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

BenchHome::BenchHome()
{
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
}

BenchFarm::BenchFarm() = default;

BenchFarm::~BenchFarm()
{
    FanOut::endAllWorkers(10000);
    ServiceRegistry::instance().remove<PlaceService>();
    ServiceRegistry::instance().remove<DbService>();
    if (m_farm) {
        m_farm->terminate();
        m_farm->waitForFinished(5000);
    }
}

bool BenchFarm::start(const BenchHome &home, const char *benchName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("dorvik-bench"));
    QCoreApplication::setApplicationName(QString::fromLatin1(benchName));
    QDir::setCurrent(home.path());
    FakeFarm::raiseOpenFileLimit();

    m_farm = std::make_unique<QProcess>();
    m_farm->setProgram(QStringLiteral(DORVIK_FAKE_FARM));
    m_farm->setArguments({QStringLiteral("--tarsio"), QString::number(tarsio), QStringLiteral("--antminer"),
                          QString::number(antminer), QStringLiteral("--base"), base(), QStringLiteral("--delay-ms"),
                          QString::number(delayMs), QStringLiteral("--threads"), QStringLiteral("8")});
    m_farm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_farm->start();
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains("Stop with Ctrl+C")) {
        if (clock.elapsed() > 60000 || m_farm->state() == QProcess::NotRunning) {
            std::fprintf(stderr, "%s: the simulated farm did not start\n", benchName);
            return false;
        }
        m_farm->waitForReadyRead(1000);
        out += m_farm->readAllStandardOutput();
    }

    if (!HiCache::preInit()) {
        std::fprintf(stderr, "%s: the preferences could not be opened\n", benchName);
        return false;
    }
    Result<std::unique_ptr<DbService>> opened = DbService::init();
    if (!opened) {
        std::fprintf(stderr, "%s: %s\n", benchName, qPrintable(opened.error()));
        return false;
    }
    m_db = ServiceRegistry::instance().put(std::move(opened).value());
    m_places = ServiceRegistry::instance().put(PlaceService::init(m_db->ipDao()));
    return true;
}
