#include "core/service/ServiceRegistry.h"

#include <QStringList>
#include <QTest>

namespace {

struct Counter
{
    explicit Counter(int *alive)
        : alive(alive)
    {
        ++*alive;
    }
    ~Counter() { --*alive; }
    int *alive;
};

struct Other
{
    int value = 7;
};

// Writes its name to the log when it goes; three types of it.
template<int N>
struct Logged
{
    explicit Logged(QStringList *log)
        : log(log)
    {
    }
    ~Logged() { log->append(QString::number(N)); }
    QStringList *log;
};

} // namespace

class TestServiceRegistry : public QObject
{
    Q_OBJECT

private slots:
    void putFindRemove()
    {
        ServiceRegistry registry;
        int alive = 0;
        QVERIFY(!registry.find<Counter>());
        QVERIFY(!registry.isRegistered<Counter>());
        Counter *put = registry.put(std::make_unique<Counter>(&alive));
        QCOMPARE(registry.find<Counter>(), put);
        QVERIFY(!registry.find<Other>()); // found by exact type only
        QVERIFY(registry.remove<Counter>());
        QCOMPARE(alive, 0);
        QVERIFY(!registry.find<Counter>());
        QVERIFY(!registry.remove<Counter>());
    }

    void putReplacesAndDestroysTheOldObject()
    {
        ServiceRegistry registry;
        int alive = 0;
        registry.put(std::make_unique<Counter>(&alive));
        Counter *second = registry.put(std::make_unique<Counter>(&alive));
        QCOMPARE(alive, 1);
        QCOMPARE(registry.find<Counter>(), second);
    }

    void lazyFactoryRunsOnceAtFirstFind()
    {
        ServiceRegistry registry;
        int alive = 0;
        int made = 0;
        registry.lazyPut<Counter>([&] {
            ++made;
            return std::make_unique<Counter>(&alive);
        });
        QVERIFY(registry.isRegistered<Counter>());
        QCOMPARE(made, 0);
        Counter *first = registry.find<Counter>();
        QVERIFY(first);
        QCOMPARE(registry.find<Counter>(), first);
        QCOMPARE(made, 1);
        QVERIFY(registry.remove<Counter>());
        QCOMPARE(alive, 0);
        QVERIFY(!registry.find<Counter>()); // the factory is gone with the object
        QCOMPARE(made, 1);
    }

    // A factory that looks up other types while it runs (a view model finding its services).
    void factoryMayUseTheRegistry()
    {
        ServiceRegistry registry;
        int alive = 0;
        registry.lazyPut<Other>([] { return std::make_unique<Other>(); });
        registry.lazyPut<Counter>([&] {
            registry.lazyPut<double>([] { return std::make_unique<double>(1.5); });
            return registry.find<Other>() ? std::make_unique<Counter>(&alive) : nullptr;
        });
        QVERIFY(registry.find<Counter>());
        QCOMPARE(registry.find<Other>()->value, 7);
        QCOMPARE(*registry.find<double>(), 1.5);
        registry.clear();
        QCOMPARE(alive, 0);
        QVERIFY(!registry.isRegistered<Other>());
    }

    // A service made later may use the earlier ones until it is gone, so it goes first;
    // a factory's object counts from the moment it was made, not registered.
    void clearDestroysTheLastMadeFirst()
    {
        QStringList log;
        ServiceRegistry registry;
        registry.put(std::make_unique<Logged<1>>(&log));
        registry.lazyPut<Logged<2>>([&log] { return std::make_unique<Logged<2>>(&log); });
        registry.put(std::make_unique<Logged<3>>(&log));
        registry.lazyPut<Logged<4>>([&log] { return std::make_unique<Logged<4>>(&log); }); // never made
        QVERIFY(registry.find<Logged<2>>());
        registry.put(std::make_unique<Logged<1>>(&log)); // a replacement counts as made now
        QCOMPARE(log, QStringList{QStringLiteral("1")});
        log.clear();

        registry.clear();

        QCOMPARE(log, (QStringList{"1", "2", "3"}));
        QVERIFY(registry.isEmpty());
        QVERIFY(!registry.isRegistered<Logged<4>>());
    }

    void destructorEmptiesTheRegistry()
    {
        QStringList log;
        {
            ServiceRegistry registry;
            registry.put(std::make_unique<Logged<1>>(&log));
            registry.put(std::make_unique<Logged<2>>(&log));
        }
        QCOMPARE(log, (QStringList{"2", "1"}));
    }
};

QTEST_APPLESS_MAIN(TestServiceRegistry)
#include "TestServiceRegistry.moc"
