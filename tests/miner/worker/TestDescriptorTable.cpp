/*
 * Checks that DescriptorTable::reserve grows the process's descriptor table without leaving
 * descriptors open, and that it stops at a lowered open-file limit. Each test compares the
 * kernel's table size and a count of /proc/self/fd around one call.
 */
#include "ProcStatus.h"
#include "miner/worker/DescriptorTable.h"

#include <QDir>
#include <QTest>

#include <sys/resource.h>

namespace {

// The number of slots of this process's descriptor table, as the kernel reports it.
int tableSize()
{
    return int(ProcStatus::value("FDSize"));
}

int openDescriptors()
{
    // Listing the directory opens a descriptor too, which the count may include; it does so in
    // both counts a test compares. System adds entries such as sockets and pipes, whose links lead
    // to no file.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

class TestDescriptorTable : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (tableSize() < 0)
            QSKIP("the kernel reports no descriptor table here");
    }

    // The limit comes first: the table never shrinks.
    void staysWithinTheOpenFileLimit()
    {
        rlimit original{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
        rlimit lowered = original;
        lowered.rlim_cur = 300;
        if (original.rlim_max < 300 || tableSize() >= 4096)
            QSKIP("the limit cannot be lowered to a size the table has not reached");
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const int before = openDescriptors();
        DescriptorTable::reserve(4096);
        const int size = tableSize();
        const int after = openDescriptors();
        // The limit is put back before the checks, because a failing check returns from the test
        // at once.
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &original), 0);
        QVERIFY2(size >= 300 && size < 4096, qPrintable(QString::number(size)));
        QCOMPARE(after, before);
    }

    void growsTheTableAndLeavesNothingOpen()
    {
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        if (limit.rlim_cur < 2048)
            QSKIP("the open-file limit is below the size asked for");
        const int before = openDescriptors();
        DescriptorTable::reserve(2048);
        QVERIFY2(tableSize() >= 2048, qPrintable(QString::number(tableSize())));
        QCOMPARE(openDescriptors(), before);
    }
};

QTEST_GUILESS_MAIN(TestDescriptorTable)
#include "TestDescriptorTable.moc"
