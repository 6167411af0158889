#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/SettingConfigStore.h"

class TestSettingConfigStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HiCache> m_cache;

    QString fileName() const { return m_dir->filePath(QStringLiteral("prefs.ini")); }

    // A new run: the same file opened again.
    void restart()
    {
        m_cache = std::make_unique<HiCache>(fileName());
        QVERIFY(m_cache->init());
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        restart();
    }

    void cleanup()
    {
        m_cache.reset();
        m_dir.reset();
    }

    void firstStartMakesAndStoresMyFarm()
    {
        const AppSettingModel document = SettingConfigStore(*m_cache).load();
        QCOMPARE(document.usageModel, 0);
        QCOMPARE(document.placeList->size(), 1);
        const Place farm = document.placeList->first();
        QCOMPARE(farm.placeName, QStringLiteral("My Farm"));
        QVERIFY(!farm.placeDesc);
        QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern(
                                       "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))
                    .match(*farm.id)
                    .hasMatch());
        QCOMPARE(document.currentPlace, farm);
        QVERIFY(document.networkSegmentMap && document.networkSegmentMap->isEmpty());
        QVERIFY(document.fieldList && document.fieldList->isEmpty());

        const QString farmJson = QStringLiteral(R"({"id":"%1","placeName":"My Farm","placeDesc":null})").arg(*farm.id);
        QCOMPARE(*m_cache->get<QString>(PrefKeys::settingKey),
                 QStringLiteral(R"({"usageModel":0,"fieldList":[],"placeList":[%1],"currentPlace":%1,"networkSegment":{}})")
                     .arg(farmJson));

        // The next start reads the stored farm instead of making another.
        restart();
        QCOMPARE(SettingConfigStore(*m_cache).load(), document);
    }

    void savedDocumentIsReadAfterARestart()
    {
        AppSettingModel document = SettingConfigStore(*m_cache).load();
        const Place farm{"0123456789abcdef0123456789abcdef", QStringLiteral(u"二号场"), QStringLiteral("north")};
        document.placeList->append(farm);
        document.currentPlace = farm;
        document.networkSegmentMap->insert(*farm.id, NetworkSegment{farm.id, farm.placeName,
                                                                    QList<Segment>{{true, "10.0.0.1-20", "a,b"}}});
        QVERIFY(SettingConfigStore(*m_cache).save(document));

        restart();
        const AppSettingModel read = SettingConfigStore(*m_cache).load();
        QCOMPARE(read, document);
        QVERIFY(!m_cache->get<QString>(SettingConfigStore::backupKey));
    }

    void unreadableDocumentIsKeptAndReplaced_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("malformed JSON") << R"({"usageModel":0,)";
        QTest::newRow("not an object") << R"(["My Farm"])";
        QTest::newRow("member of the wrong kind") << R"({"usageModel":"0","placeList":[]})";
        QTest::newRow("farm of the wrong kind") << R"({"usageModel":0,"placeList":[{"id":7}]})";
        QTest::newRow("empty text") << "";
    }

    void unreadableDocumentIsKeptAndReplaced()
    {
        QFETCH(QString, stored);
        QVERIFY(m_cache->setString(PrefKeys::settingKey, stored));
        restart();

        const AppSettingModel document = SettingConfigStore(*m_cache).load();
        QCOMPARE(document.placeList->size(), 1);
        QCOMPARE(document.placeList->first().placeName, QStringLiteral("My Farm"));
        QCOMPARE(m_cache->get<QString>(SettingConfigStore::backupKey), stored);

        restart();
        QCOMPARE(SettingConfigStore(*m_cache).load(), document);
        QCOMPARE(m_cache->get<QString>(SettingConfigStore::backupKey), stored);
    }

    void documentWithAbsentListsIsKept()
    {
        QVERIFY(m_cache->setString(PrefKeys::settingKey, QStringLiteral(R"({"usageModel":1})")));
        const AppSettingModel document = SettingConfigStore(*m_cache).load();
        QCOMPARE(document.usageModel, 1);
        QVERIFY(!document.placeList);
        QVERIFY(!document.currentPlace);
        QVERIFY(!m_cache->get<QString>(SettingConfigStore::backupKey));
        QCOMPARE(*m_cache->get<QString>(PrefKeys::settingKey), QStringLiteral(R"({"usageModel":1})"));
    }
};

QTEST_GUILESS_MAIN(TestSettingConfigStore)
#include "TestSettingConfigStore.moc"
