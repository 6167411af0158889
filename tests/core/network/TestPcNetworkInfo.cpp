/*
 * Feeds the network readers with prepared files and a substitute program, so results do not depend
 * on the machine, apart from the loopback mask. Parsing is tested first through direct calls that
 * return at once. SystemNetworkInfo and PowerShellDnsQuery answer through a callback tied to a
 * context object, so those tests must let the event loop run before they look at the result. In
 * DNS answers an empty server list and a failure are different outcomes, told apart by the error
 * text.
 */
#include "core/network/LinuxNetworkFiles.h"
#include "core/network/PcNetworkText.h"
#include "core/network/PowerShellDnsQuery.h"
#include "core/network/SystemNetworkInfo.h"
#include "core/network/NetworkTestData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Without an upstream name the path leads to a fixture that is not there, so a test that forgets
// to give one gets a read failure and not the machine's real resolver file.
LinuxNetworkFiles::Paths paths(const QString &route, const QString &resolv, const QString &upstream = QString())
{
    LinuxNetworkFiles::Paths p;
    p.routeTable = networkFixture(route);
    p.resolvConf = networkFixture(resolv);
    p.resolvedUpstream = upstream.isEmpty() ? networkFixture(QStringLiteral("missing.conf")) : networkFixture(upstream);
    return p;
}

} // namespace

// The computer's own network settings: the routing table and resolver files of Linux, the
// PowerShell query of Windows (tried with a stand-in program), and the answers' delivery.
class TestPcNetworkInfo : public QObject
{
    Q_OBJECT

private slots:
    // The default route that is up and has a gateway, of lowest metric.
    void defaultRouteOfTheTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("interfaceName");
        QTest::addColumn<QString>("gateway");
        QTest::newRow("lowest metric of two, a route without gateway flag skipped")
            << QStringLiteral("route_two_defaults.txt") << QStringLiteral("eth0") << QStringLiteral("127.141.0.1");
        // An empty interface name in a row means that no route is expected.
        QTest::newRow("no default route") << QStringLiteral("route_no_default.txt") << QString() << QString();
    }

    void defaultRouteOfTheTable()
    {
        QFETCH(QString, file);
        QFile table(networkFixture(file));
        QVERIFY(table.open(QIODevice::ReadOnly));
        const std::optional<PcNetworkText::Route> route = PcNetworkText::defaultRoute(QString::fromUtf8(table.readAll()));
        QFETCH(QString, interfaceName);
        // Checks first whether there is a route at all, since the optional may be read only when
        // it holds one.
        QCOMPARE(route.has_value(), !interfaceName.isEmpty());
        if (route) {
            QCOMPARE(route->interfaceName, interfaceName);
            QTEST(route->gateway, "gateway");
        }
        // A line with too few columns and a destination that is no hex number is passed over and
        // yields no route.
        QVERIFY(!PcNetworkText::defaultRoute(QStringLiteral("Iface\tDestination\neth0\tzz\n")));
    }

    // The interface's mask comes from the interface itself: the loopback interface here.
    void maskOfTheDefaultRouteInterface()
    {
        // The mask is asked from the running system, not from a fixture, and some environments
        // have no IPv4 loopback; without this check the test would fail there for no fault of the
        // reader.
        if (LinuxNetworkFiles::interfaceMask(QStringLiteral("lo")).isEmpty())
            QSKIP("no IPv4 loopback interface here");
        const PcNetworkInfo::Interface settings
            = LinuxNetworkFiles::readInterface(paths(QStringLiteral("route_via_lo.txt"), QStringLiteral("resolv_plain.conf")));
        QCOMPARE(settings.mask, QStringLiteral("255.0.0.0"));
        QCOMPARE(settings.gateway, QStringLiteral("127.0.0.1"));
        // With no routing table there is no interface to ask, so both values stay empty.
        const PcNetworkInfo::Interface none
            = LinuxNetworkFiles::readInterface(paths(QStringLiteral("missing.txt"), QStringLiteral("resolv_plain.conf")));
        QVERIFY(none.mask.isEmpty() && none.gateway.isEmpty());
    }

    // IPv4 name servers in their order; the local stub of systemd's resolver leads to its
    // upstream file.
    void dnsServersOfTheResolverFiles_data()
    {
        QTest::addColumn<QString>("resolv");
        QTest::addColumn<QString>("upstream");
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<bool>("failed");
        QTest::newRow("plain file: comments and IPv6 left out")
            << QStringLiteral("resolv_plain.conf") << QString()
            << QStringList{QStringLiteral("127.141.8.8"), QStringLiteral("127.141.1.1")} << false;
        QTest::newRow("stub: the upstream servers")
            << QStringLiteral("resolv_stub.conf") << QStringLiteral("resolved_upstream.conf")
            << QStringList{QStringLiteral("127.141.4.4"), QStringLiteral("127.141.4.5"), QStringLiteral("127.141.4.6")} << false;
        // The stub's own address must not be reported as a server: when the upstream file cannot
        // be read, the answer is an error with no servers.
        QTest::newRow("stub without upstream file") << QStringLiteral("resolv_stub.conf") << QString() << QStringList() << true;
        // A file that was read but names no server is a valid, empty answer, while a missing file
        // is an error.
        QTest::newRow("no name server") << QStringLiteral("resolv_empty.conf") << QString() << QStringList() << false;
        QTest::newRow("no resolver file") << QStringLiteral("missing.conf") << QString() << QStringList() << true;
    }

    void dnsServersOfTheResolverFiles()
    {
        QFETCH(QString, resolv);
        QFETCH(QString, upstream);
        // The route file plays no part in the DNS answer; it is given only because the paths come
        // as one set.
        const PcNetworkInfo::Dns dns = LinuxNetworkFiles::readDns(paths(QStringLiteral("route_no_default.txt"), resolv, upstream));
        QTEST(dns.servers, "servers");
        QTEST(!dns.error.isEmpty(), "failed");
    }

    // Answers come later on the caller's thread, and never once the caller is gone.
    void answersArriveLaterAndNotAfterTheCallerWent()
    {
        // This file exists where the Linux kernel offers its routing table, so it serves as a
        // runtime sign that the Linux reader is in use.
        if (!QFile::exists(QStringLiteral("/proc/net/route")))
            QSKIP("the Linux reader");
        SystemNetworkInfo info(paths(QStringLiteral("route_two_defaults.txt"), QStringLiteral("resolv_stub.conf"),
                                     QStringLiteral("resolved_upstream.conf")));
        QObject context;
        std::optional<PcNetworkInfo::Interface> settings;
        std::optional<PcNetworkInfo::Dns> dns;
        info.readInterface(&context, [&settings](const PcNetworkInfo::Interface &value) { settings = value; });
        info.readDnsServers(&context, [&dns](const PcNetworkInfo::Dns &value) { dns = value; });
        // Nothing may have arrived yet: a callback run inside the call would reach a caller that
        // is still in the middle of its own work. QTRY_VERIFY then runs the event loop until both
        // answers are in.
        QVERIFY(!settings && !dns);
        QTRY_VERIFY(settings && dns);
        QCOMPARE(settings->gateway, QStringLiteral("127.141.0.1"));
        // The three upstream servers, which shows that the stub was followed on this path as well.
        QCOMPARE(dns->servers.size(), 3);

        bool late = false;
        auto gone = std::make_unique<QObject>();
        info.readDnsServers(gone.get(), [&late](const PcNetworkInfo::Dns &) { late = true; });
        // The context goes before the event loop has had a chance to deliver, so the answer is
        // still pending at this point.
        gone.reset();
        // That something does not happen can only be shown by waiting; the loop runs for 200 ms so
        // that a stray delivery would have time to set the flag.
        QTest::qWait(200);
        QVERIFY(!late);
    }

    // The query's output lines, only when the program ends with 0.
    void powerShellQuery_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<bool>("failed");
        // The spaces and carriage returns around an address are trimmed and the blank line between
        // them is dropped, leaving two entries.
        QTest::newRow("two servers, blank lines and CRs")
            << QStringLiteral("printf ' 127.141.8.8\\r\\n\\r\\n127.141.1.1 \\r\\n'; exit 0")
            << QStringList{QStringLiteral("127.141.8.8"), QStringLiteral("127.141.1.1")} << false;
        QTest::newRow("no server") << QStringLiteral("exit 0") << QStringList() << false;
        // The program prints a server and then fails; the line must be thrown away, so the
        // expected list is empty.
        QTest::newRow("exit code 1") << QStringLiteral("echo 127.141.8.8; exit 1") << QStringList() << true;
    }

    // The substitute program exits with 7 or 8 when its arguments differ from the fixed ones,
    // which turns the rows that expect success into failures. The query text stands between double
    // quotes in the script, so a dollar sign, backtick or double quote in it would be changed by
    // the shell and no longer match.
    void powerShellQuery()
    {
#ifndef Q_OS_UNIX
        QSKIP("the stand-in program is a shell script");
#endif
        QFETCH(QString, script);
        // Removes the directory with the script at the end of the slot, so the program must have
        // finished by then; the wait for the answer sees to that.
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("powershell"));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The fixed arguments reach the program unchanged.
        file.write(QStringLiteral("#!/bin/sh\n[ \"$1\" = \"-Command\" ] || exit 7\n[ \"$2\" = \"%1\" ] || exit 8\n%2\n")
                       .arg(PowerShellDnsQuery::arguments.at(1), script)
                       .toUtf8());
        // Closing writes out the buffered text. It also has to come before the start, because
        // Linux refuses to execute a file that is still open for writing.
        file.close();
        // The owner needs read permission besides execute permission, as the shell has to open the
        // script itself.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QObject context;
        std::optional<PcNetworkInfo::Dns> dns;
        PowerShellDnsQuery::run(&context, [&dns](const PcNetworkInfo::Dns &value) { dns = value; }, program);
        // Starting a process can be slow on a busy machine, so the limit is 10 seconds and not the
        // shorter default.
        QTRY_VERIFY_WITH_TIMEOUT(dns, 10000);
        QTEST(dns->servers, "servers");
        QTEST(!dns->error.isEmpty(), "failed");
    }

    // A program that cannot be started never reports that it finished, so the query has to answer
    // from the start error; otherwise the caller would wait forever.
    void powerShellMissing()
    {
        QObject context;
        std::optional<PcNetworkInfo::Dns> dns;
        PowerShellDnsQuery::run(&context, [&dns](const PcNetworkInfo::Dns &value) { dns = value; },
                                QStringLiteral("/nonexistent/powershell"));
        QTRY_VERIFY_WITH_TIMEOUT(dns, 10000);
        QVERIFY(!dns->error.isEmpty());
        QVERIFY(dns->servers.isEmpty());
    }
};

// Creates a core application without a GUI: the queued answers and the child process depend on its
// event loop.
QTEST_GUILESS_MAIN(TestPcNetworkInfo)
#include "TestPcNetworkInfo.moc"
