/*
 * Checks when a cron job starts its task, by counting the runs. In most tests a FakeClock is moved
 * by hand and the job reacts within setNow(), so the counts are compared right after it without an
 * event loop. CountingTask supplies the task and decides whether a run ends at once or stays open.
 * The last test uses the system time and a real timer instead.
 */
#include <QPromise>
#include <QTest>

#include "core/cron/CronJob.h"
#include "core/util/Timeouts.h"
#include "support/FakeClock.h"

#include <memory>

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toTimeZone(berlin);
}

// Takes the value without a check, so the text must be a valid expression.
CronExpression expression(const char *text)
{
    return CronExpression::parse(QString::fromLatin1(text)).value();
}

// A task that counts its runs; each run stays under way until finish() is called, or ends at
// once when `instant`.
struct CountingTask
{
    int runs = 0;
    bool instant = true;
    // Holds the promise of a run under way. A QPromise destroyed unfinished cancels its future,
    // which would end the run as soon as the task returned.
    std::shared_ptr<QPromise<void>> open;

    // The returned function keeps a pointer to this object, so the counter must outlive the job.
    // The tests declare it before the job, and it is therefore destroyed after it.
    CronJob::Task task()
    {
        return [this] {
            ++runs;
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            if (instant)
                promise->finish();
            else
                open = promise;
            return promise->future();
        };
    }
    // Does nothing when no run is open; the reset makes a second call harmless.
    void finish()
    {
        if (open)
            open->finish();
        open.reset();
    }
};

// The system's wall clock, without the jump check: its only wake-ups are the job's timer.
class WallClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
};

} // namespace

class TestCronJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Timeouts::shortenForTests(); }
    void firesAtEachMatchOnly();
    void clockJumps_data();
    void clockJumps();
    void runsNeverOverlap();
    void closedJobNeverFires();
    void realTimerFires();
};

void TestCronJob::firesAtEachMatchOnly()
{
    FakeClock clock(at("2026-12-16T10:15:30+01:00"), berlin);
    CountingTask counter;
    CronJob job(expression("5 22 * * 1,5"), counter.task(), clock);
    QCOMPARE(*job.nextRun(), at("2026-12-18T22:05:00+01:00"));

    // One second early must not count as a match.
    clock.setNow(at("2026-12-18T22:04:59+01:00"));
    QCOMPARE(counter.runs, 0);
    clock.setNow(at("2026-12-18T22:05:00+01:00"));
    QCOMPARE(counter.runs, 1);
    // The plan moves on from the Friday match to Monday, the next weekday in the list.
    QCOMPARE(*job.nextRun(), at("2026-12-21T22:05:00+01:00"));
    // The same minute again (the clock stands) does not run it twice.
    clock.setNow(at("2026-12-18T22:05:30+01:00"));
    QCOMPARE(counter.runs, 1);
}

void TestCronJob::clockJumps_data()
{
    QTest::addColumn<QString>("jumpTo");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("next");

    // Planned: 2026-12-17 08:00.
    QTest::newRow("forward, within the grace") << "2026-12-17T08:00:40+01:00" << 1 << "2026-12-18T08:00:00+01:00";
    // Here 90 minutes late means the run is dropped and not caught up, while 40 seconds late in
    // the row above still runs. Both then plan the next day.
    QTest::newRow("forward, long missed") << "2026-12-17T09:30:00+01:00" << 0 << "2026-12-18T08:00:00+01:00";
    // The plan is made anew from the earlier time. Keeping the old one would leave the job silent
    // until the 17th.
    QTest::newRow("back a day") << "2026-12-15T07:00:00+01:00" << 0 << "2026-12-15T08:00:00+01:00";
}

void TestCronJob::clockJumps()
{
    QFETCH(QString, jumpTo);
    QFETCH(int, runs);
    QFETCH(QString, next);
    FakeClock clock(at("2026-12-16T12:00:00+01:00"), berlin);
    CountingTask counter;
    CronJob job(expression("0 8 * * *"), counter.task(), clock);
    QCOMPARE(*job.nextRun(), at("2026-12-17T08:00:00+01:00"));
    clock.setNow(QDateTime::fromString(jumpTo, Qt::ISODate));
    QCOMPARE(counter.runs, runs);
    QCOMPARE(*job.nextRun(), QDateTime::fromString(next, Qt::ISODate).toTimeZone(berlin));
}

void TestCronJob::runsNeverOverlap()
{
    FakeClock clock(at("2026-12-16T10:00:30+01:00"), berlin);
    CountingTask counter;
    counter.instant = false;
    CronJob job(expression("* * * * *"), counter.task(), clock);
    clock.setNow(at("2026-12-16T10:01:00+01:00"));
    QCOMPARE(counter.runs, 1);
    // Still under way at the next match: skipped.
    clock.setNow(at("2026-12-16T10:02:00+01:00"));
    QCOMPARE(counter.runs, 1);
    // No event loop turns before the next step of the clock, so the job must know by then that the
    // run has ended. The skipped 10:02 is not made up: 10:03 adds just one run.
    counter.finish();
    clock.setNow(at("2026-12-16T10:03:00+01:00"));
    QCOMPARE(counter.runs, 2);
}

void TestCronJob::closedJobNeverFires()
{
    FakeClock clock(at("2026-12-16T10:00:30+01:00"), berlin);
    CountingTask counter;
    CronJob job(expression("* * * * *"), counter.task(), clock);
    job.close();
    QVERIFY(job.isClosed());
    // Closing also clears the plan, so there is no next time to show.
    QVERIFY(!job.nextRun().has_value());
    clock.setNow(at("2026-12-16T10:01:00+01:00"));
    QCOMPARE(counter.runs, 0);
}

void TestCronJob::realTimerFires()
{
    WallClock clock;
    CountingTask counter;
    CronJob job(expression("* * * * * *"), counter.task(), clock);
    // Two runs are asked for because one would not show that the timer is set again after firing.
    // The macro keeps the event loop turning while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(counter.runs >= 2, 5000);
}

// The real timer needs an application object and its event loop, without any window system.
QTEST_GUILESS_MAIN(TestCronJob)
#include "TestCronJob.moc"
