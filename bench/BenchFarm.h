#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class DbService;
class PlaceService;
class QProcess;

// Preferences and the database of a benchmark run stay in a fresh temporary folder. Made
// before the application object, so Qt finds its folders there.
class BenchHome
{
public:
    BenchHome();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The simulated farm of 2 000 miners (1 000 of each family, every reply 20 ms late) in its
// own process, and the program's database and farm services in the benchmark's home. Its
// threads and memory are the farm process's, so the benchmark does not count them.
class BenchFarm
{
public:
    static constexpr int tarsio = 1000;
    static constexpr int antminer = 1000;
    static constexpr int delayMs = 20;
    static QString base() { return QStringLiteral("127.0.10.1"); }

    // Another farm than the standard one.
    struct Shape
    {
        int tarsio = BenchFarm::tarsio;
        int antminer = BenchFarm::antminer;
        int delayMs = BenchFarm::delayMs;
        // Of the miners above, how many flood, trickle, nest or list without end.
        int hostile = 0;
    };

    BenchFarm();
    ~BenchFarm();

    // What the program does first, while the process has its only thread: its allocator
    // settings and its descriptor table.
    static void prepareProcess();

    // Starts the farm alone, for a benchmark that needs none of the program's services; false,
    // with the reason on stderr, when it does not start.
    bool startFarm(const char *benchName, const Shape &shape);
    // Starts the farm and opens the services; false, with the reason on stderr, when either fails.
    bool start(const BenchHome &home, const char *benchName);
    bool start(const BenchHome &home, const char *benchName, const Shape &shape);
    // One more simulated farm process, from `firstAddress` on, with replies `replyDelayMs` late
    // and `hostile` of its miners broken. It ends with the benchmark, however that ends.
    bool addFarm(int tarsioCount, int antminerCount, int replyDelayMs, const QString &firstAddress, int hostile = 0);

    // Stores a machine record of the current farm for each miner of `shape`, the maker's
    // first; false, with the reason on stderr, when the save fails.
    bool storeMachines(const Shape &shape) const;
    // `count` addresses from `firstAddress` on as the current farm's scan list, under one
    // segment; false, with the reason on stderr, when they could not be stored.
    bool storeScanRows(const QString &segment, const QString &firstAddress, int count) const;
    // The benchmark process's peak resident memory so far, in megabytes.
    static double peakRssMb();
    // User and system time of the whole benchmark process so far.
    static double cpuSeconds();
    // Keeps `count` worker threads started, as the program does at start and when the thread
    // count changes, and waits until they are.
    static void keepWorkerThreads(int count);

    DbService &db() const { return *m_db; }
    PlaceService &places() const { return *m_places; }

private:
    const char *m_benchName = "";
    std::vector<std::unique_ptr<QProcess>> m_farms;
    DbService *m_db = nullptr;
    PlaceService *m_places = nullptr;
};
