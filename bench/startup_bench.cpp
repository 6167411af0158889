// Start-up time with a stored fleet: seeds 10 000, then 100 000 machine records of the current
// farm in a throw-away home folder, then starts the program's own start-up path in a fresh
// process and times it from process start to the window shown with the first page of the
// fleet table loaded. The maker's pages point at a closed loopback port, so nothing leaves the
// machine.
//
//   startup_bench              seeds, measures, prints startup_ms=N records=10000 and then
//                              startup_ms=N records=100000 last
//   startup_bench --seed N     (child) fills the database with N records
//   startup_bench --measure N  (child) the timed start-up

#include "core/cache/HiCache.h"
#include "core/constant/HiConstant.h"
#include "core/model/AppSettingModel.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The rounds run in this order in one shared home folder, so the second seeding meets the records
// of the first.
constexpr int kFleets[] = {10'000, 100'000};
// Limits the polling in measure(). runChild() waits twice as long, 120 s, so a measuring child
// reaches its own limit and reports it before the parent kills it.
constexpr int kGiveUpMs = 60'000;
const QString kClosedPort = QStringLiteral("http://127.0.0.1:9/");

void nameTheApplication()
{
    // The names main() gives, so the children find the program's own data folders.
    QCoreApplication::setApplicationName(QStringLiteral("Dorvik"));
    QCoreApplication::setOrganizationName(QStringLiteral("Dorvik"));
}

// Writes i in base 256 behind a leading 10: i = 70 000 gives 10.1.17.112. Addresses are distinct
// and valid octets for i from 0 to 16 777 215; above that the second octet passes 255.
QString addressOf(int i)
{
    return QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
}

int seed(int argc, char **argv, int count)
{
    QCoreApplication app(argc, argv);
    nameTheApplication();
    if (!HiCache::preInit()) {
        std::fprintf(stderr, "startup_bench: preferences failed to open\n");
        return 1;
    }
    // Stored by the seeding child because measure() starts the program unaltered and can find
    // these addresses only in the preferences of the shared home folder.
    if (!HiCache::getInstance().setString(HiConstant::homePageUrlKey, kClosedPort)
        || !HiCache::getInstance().setString(HiConstant::supportPageUrlKey, kClosedPort)) {
        std::fprintf(stderr, "startup_bench: preferences cannot be written\n");
        return 1;
    }

    // Each record needs the id of the current farm, and both levels are tested before the
    // dereference below.
    const AppSettingModel &settings = HiConstant::getSettingConfig();
    if (!settings.currentPlace || !settings.currentPlace->id) {
        std::fprintf(stderr, "startup_bench: no current farm\n");
        return 1;
    }
    const QString farm = *settings.currentPlace->id;

    Result<std::unique_ptr<DbService>> db = DbService::init();
    if (!db) {
        std::fprintf(stderr, "startup_bench: database failed to open: %s\n", qPrintable(db.error()));
        return 1;
    }
    // The second round finds the 10 000 records of the first; they go first so that the table
    // holds only this round's records.
    if (!db.value()->machineDao().cleanMachineLog()) {
        std::fprintf(stderr, "startup_bench: the stored records could not be removed\n");
        return 1;
    }
    QList<MachineLogModel> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        MachineLogModel record;
        // Gives every text field a short value, so that no text column is left empty; i = 100
        // gives "v3". This has to run before the assignments below, which replace the filler in
        // the fields that need a particular value.
        for (const MachineLogModel::Field &field : MachineLogModel::fields()) {
            if (field.kind == MachineLogModel::Field::Kind::Text)
                record.*field.text = QStringLiteral("v%1").arg(i % 97);
        }
        record.placeId = farm;
        record.ip = addressOf(i);
        // Padding to eight digits keeps the values unique and equally long, so their text order is
        // also their number order: i = 42 gives dna-00000042.
        record.dna = QStringLiteral("dna-%1").arg(i, 8, 10, QLatin1Char('0'));
        // Runs from 100.25 to 149.25 and repeats every 50 records; i = 123 gives 123.25.
        record.ghsspd = QStringLiteral("%1.25").arg(100 + i % 50);
        // One record in 50 gets "2", 200 of 10 000; the others get a null string in place of any
        // filler.
        record.execType = i % 50 == 0 ? QStringLiteral("2") : QString();
        // Rises by one per record from a fixed start, not from the clock, so each run seeds the
        // same values.
        record.updateAt = 1700000000000 + i;
        record.machineType = i % 3 == 0 ? QStringLiteral("2") : QStringLiteral("1");
        records.append(std::move(record));
    }
    const Result<void> saved = db.value()->machineDao().saveBatchMachineLog(records);
    if (!saved) {
        std::fprintf(stderr, "startup_bench: seeding failed: %s\n", qPrintable(saved.error()));
        return 1;
    }
    std::printf("seeded %d records of farm %s\n", count, qPrintable(farm));
    return 0;
}

// isVisible() is already true once show() was called; isExposed() waits until the window system
// really shows the window. The handle is null before the native window exists, hence the test
// before its use.
bool windowShown(const MainWindow &window)
{
    return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed();
}

// The fleet table is on screen with rows in it.
bool firstPageShown(const MainWindow &window)
{
    if (!windowShown(window))
        return false;
    // Searches the whole widget tree by the base class, so it needs no knowledge of the table's
    // own type. A view with an empty model does not count, which keeps the clock running until
    // rows are loaded.
    for (const QAbstractItemView *view : window.findChildren<QAbstractItemView *>()) {
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
            return true;
    }
    return false;
}

int measure(int argc, char **argv, int count)
{
    // Started ahead of QApplication so that Qt's own set-up is part of the figure.
    QElapsedTimer clock;
    clock.start();

    // As main() starts the program.
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    nameTheApplication();
    MainWindow window;
    MyApp::launch(window);

    // -1 means not seen yet, as 0 would be a possible time. It also tells a timeout from a success
    // after the event loop ends.
    qint64 windowMs = -1;
    qint64 shownMs = -1;
    QTimer poll;
    poll.setInterval(1);
    // The timer fires only when the event loop is free, so work that blocks the main thread is
    // included in both times. The window is tested first and only until seen, so its time is the
    // first sighting even when rows appear in the same tick.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (windowMs < 0 && windowShown(window))
            windowMs = clock.elapsed();
        // Tested before the time limit, so rows first seen in a late tick still give a figure.
        if (firstPageShown(window)) {
            shownMs = clock.elapsed();
            app.quit();
        } else if (clock.elapsed() > kGiveUpMs) {
            app.quit();
        }
    });
    poll.start();
    app.exec();

    std::printf("window_shown_ms=%lld\n", static_cast<long long>(windowMs));
    if (shownMs < 0) {
        std::fprintf(stderr, "startup_bench: no fleet table with rows after %d ms\n", kGiveUpMs);
        return 1;
    }
    std::printf("startup_ms=%lld records=%d\n", static_cast<long long>(shownMs), count);
    return 0;
}

// Runs this same executable again in the given mode and returns its exit code, or 1 for a timeout
// or crash. lastLine may be null; otherwise it gets the last startup_ms= line, or an empty text
// when there was none.
int runChild(const QString &mode, int count, const QProcessEnvironment &env, QString *lastLine)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(env.value(QStringLiteral("HOME")));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::number(count)});
    // Also false when the child could not be started. After the kill a second wait lets the
    // process end before its QProcess is destroyed.
    if (!child.waitForFinished(kGiveUpMs * 2)) {
        std::fprintf(stderr, "startup_bench: %s did not finish\n", qPrintable(mode));
        child.kill();
        child.waitForFinished();
        return 1;
    }
    // The program log also writes to standard output, even after the figure: the figure
    // goes last.
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QString figure;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("startup_ms=")))
            figure = line;
        else
            std::printf("%s\n", qPrintable(line));
    }
    if (lastLine)
        *lastLine = figure;
    // The exit code means something only after a normal exit, so a crash is turned into 1.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

int orchestrate(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Removed with its contents when this function returns, by which time runChild() has waited
    // for each child.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "startup_bench: no temporary folder\n");
        return 1;
    }
    const QDir dir(home.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    // An inherited XDG variable takes precedence over HOME and would lead the children to the
    // user's real folders, so each one is replaced. The runtime folder must be accessible to its
    // owner only; the others get the same permissions.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = dir.filePath(QString::fromLatin1(name).toLower());
        dir.mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), path);
    }
    // Lets the window open on a machine without a display; a platform or display already set in
    // the environment is kept.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))
        && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QStringList figures;
    for (const int count : kFleets) {
        if (runChild(QStringLiteral("--seed"), count, env, nullptr) != 0)
            return 1;
        QString figure;
        if (runChild(QStringLiteral("--measure"), count, env, &figure) != 0 || figure.isEmpty())
            return 1;
        figures.append(figure);
    }
    // The figures go last, after everything the children printed.
    for (const QString &figure : figures)
        std::printf("%s\n", qPrintable(figure));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The child modes need both the mode and a count; any other call, including a lone --seed,
    // runs the whole bench.
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    if (argc > 2 && std::strcmp(argv[1], "--seed") == 0)
        return seed(argc, argv, count);
    if (argc > 2 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argc, argv, count);
    return orchestrate(argc, argv);
}
