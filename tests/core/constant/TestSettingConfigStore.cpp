/*
 * Checks how SettingConfigStore loads and saves the settings document, a JSON text under one
 * preference key. An absent document is replaced by a default with one farm; an unreadable one is
 * first copied to a backup key, then replaced and reported through OperatorAlerts. The tests play
 * this as a series of program starts: restart() opens the same ini file anew, load() is called on
 * it, and the raw texts in the cache are compared with the returned model.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/SettingConfigStore.h"
#include "core/i18n/Translator.h"
#include "core/log/OperatorAlerts.h"

class TestSettingConfigStore : public QObject
{
    Q_OBJECT

private:
    // Declared before the cache, so the folder outlives the store whose file lies in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HiCache> m_cache;

    QString fileName() const { return m_dir->filePath(QStringLiteral("prefs.ini")); }

    // A new run: the same file opened again.
    void restart()
    {
        // The new store is built before the assignment destroys the old one, so for a moment both
        // exist on the same file.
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
        // The translator is shared by the whole process, so a row that switched to Chinese would
        // otherwise change the alert texts of the tests after it. cleanup() also runs after a
        // failed test.
        Translator::instance().setLanguage(QStringLiteral("en"));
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
        // The id must be a random UUID in lower case without braces. The fixed 4 is the version
        // and [89ab] the variant; anchoredPattern() makes the whole text match and not just a part
        // of it.
        QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern(
                                       "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))
                    .match(*farm.id)
                    .hasMatch());
        QCOMPARE(document.currentPlace, farm);
        QVERIFY(document.networkSegmentMap && document.networkSegmentMap->isEmpty());
        QVERIFY(document.fieldList && document.fieldList->isEmpty());

        // A missing description is written as null and not left out.
        const QString farmJson = QStringLiteral(R"({"id":"%1","placeName":"My Farm","placeDesc":null})").arg(*farm.id);
        // Both %1 are replaced by the same farm, once in the list and once as the current one.
        // Comparing the complete text also pins the order of the members.
        QCOMPARE(*m_cache->get<QString>(PrefKeys::settingKey),
                 QStringLiteral(R"({"usageModel":0,"fieldList":[],"placeList":[%1],"currentPlace":%1,"networkSegment":{}})")
                     .arg(farmJson));

        // The next start reads the stored farm instead of making another.
        restart();
        // The farm's id is random, so equality shows that the stored farm was read and no second
        // one made.
        QCOMPARE(SettingConfigStore(*m_cache).load(), document);
    }

    void savedDocumentIsReadAfterARestart()
    {
        AppSettingModel document = SettingConfigStore(*m_cache).load();
        // The id has 32 digits without dashes, unlike those of the first start, and must come
        // through unchanged, as must the non-ASCII name.
        const Place farm{"0123456789abcdef0123456789abcdef", QStringLiteral(u"二号场"), QStringLiteral("north")};
        document.placeList->append(farm);
        document.currentPlace = farm;
        // The map is keyed by the farm's id, which the entry repeats along with the name. The
        // comma in "a,b" must survive being stored in an ini file, where commas separate list
        // items.
        document.networkSegmentMap->insert(*farm.id, NetworkSegment{farm.id, farm.placeName,
                                                                    QList<Segment>{{true, "10.0.0.1-20", "a,b"}}});
        QVERIFY(SettingConfigStore(*m_cache).save(document));

        restart();
        const AppSettingModel read = SettingConfigStore(*m_cache).load();
        QCOMPARE(read, document);
        // A readable document must not leave a backup behind.
        QVERIFY(!m_cache->get<QString>(SettingConfigStore::backupKey));
    }

    void unreadableDocumentIsKeptAndReplaced_data()
    {
        QTest::addColumn<QString>("stored");
        // Written into the file by hand without the text's quotes, so it reads as a list.
        QTest::addColumn<bool>("quotesLost");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("alertStart");

        const QString english = QStringLiteral(
            "A stored setting cannot be read; it is kept under setting_key_backup and the default is used: ");
        const QString chinese = QStringLiteral(u"已保存的设置无法读取, 已备份到 setting_key_backup, 现使用默认设置: ");
        QTest::newRow("half a JSON text") << R"({"usageModel":0,"placeList":[{"id":"a1",)" << false << "en"
                                          << english + QStringLiteral("not valid JSON");
        QTest::newRow("half a JSON text, Chinese") << R"({"usageModel":0,)" << false << "zh"
                                                   << chinese + QStringLiteral("not valid JSON");
        QTest::newRow("a list: quotes lost in a hand edit") << R"({"usageModel":0,"placeList":[]})" << true << "en"
                                                            << english + QStringLiteral("the stored value is not a text");
        QTest::newRow("a list, Chinese") << R"({"usageModel":1,"fieldList":[]})" << true << "zh"
                                         << chinese + QStringLiteral("the stored value is not a text");
        // For this row and those after it, just the fixed start of the alert is expected; the
        // reason that follows is left open.
        QTest::newRow("not an object") << R"(["My Farm"])" << false << "en" << english;
        QTest::newRow("member of the wrong kind") << R"({"usageModel":"0","placeList":[]})" << false << "en" << english;
        QTest::newRow("farm of the wrong kind") << R"({"usageModel":0,"placeList":[{"id":7}]})" << false << "zh" << chinese;
        // A stored empty text counts as unreadable and raises an alert, whereas an absent key is
        // simply a first start.
        QTest::newRow("empty text") << "" << false << "en" << english;
    }

    void unreadableDocumentIsKeptAndReplaced()
    {
        QFETCH(QString, stored);
        QFETCH(bool, quotesLost);
        QFETCH(QString, language);
        QFETCH(QString, alertStart);
        // Neighbours of the document, which its replacement must leave as they are.
        const QString pools = QStringLiteral(R"([{"id":"p1","name":"main"}])");
        QVERIFY(m_cache->setString(PrefKeys::poolSettingKey, pools));
        QVERIFY(m_cache->setInt(PrefKeys::threadCountIntervalKey, 50));
        if (quotesLost) {
            // The store is closed before the file is edited, so it cannot later write its own
            // content over the added line.
            m_cache.reset();
            QFile ini(fileName());
            QVERIFY(ini.open(QIODevice::Append));
            QString unquoted = stored;
            // The inner quotes are escaped, but none are put around the whole value. QSettings
            // therefore splits it at the comma: {"usageModel":0,"placeList":[]} arrives as the two
            // items {"usageModel":0 and "placeList":[]}.
            unquoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            ini.write(QStringLiteral("setting_key_=%1\n").arg(unquoted).toUtf8());
        } else {
            QVERIFY(m_cache->setString(PrefKeys::settingKey, stored));
        }
        restart();
        // Confirms the set-up: a value that became a list does not read as text, while the other
        // rows do.
        QCOMPARE(m_cache->get<QString>(PrefKeys::settingKey).has_value(), !quotesLost);
        Translator::instance().setLanguage(language);

        OperatorAlerts alerts;
        const AppSettingModel document = SettingConfigStore(*m_cache, alerts).load();
        QCOMPARE(document.placeList->size(), 1);
        QCOMPARE(document.placeList->first().placeName, QStringLiteral("My Farm"));
        // Holds for the split rows too, so the backup must contain the items joined with their
        // comma again, exactly as the text was.
        QCOMPARE(m_cache->get<QString>(SettingConfigStore::backupKey), stored);
        const QStringList raised = alerts.takePending();
        QCOMPARE(raised.size(), 1);
        QVERIFY2(raised.first().startsWith(alertStart), qPrintable(raised.first()));

        restart();
        // Equality includes the random farm id, so the replacement was really saved by the first
        // load. This second start finds a readable document, which is why the backup stays as it
        // was and no further alert appears.
        QCOMPARE(SettingConfigStore(*m_cache, alerts).load(), document);
        QCOMPARE(m_cache->get<QString>(SettingConfigStore::backupKey), stored);
        QVERIFY(alerts.takePending().isEmpty());
        QCOMPARE(m_cache->get<QString>(PrefKeys::poolSettingKey), pools);
        QCOMPARE(m_cache->get<int>(PrefKeys::threadCountIntervalKey), 50);
    }

    // Without a copy aside nothing replaces the stored text, and the alert says so.
    void unreadableDocumentThatCannotBeKeptAsideStays()
    {
        const QString stored = QStringLiteral(R"({"usageModel":0,)");
        QVERIFY(m_cache->setString(PrefKeys::settingKey, stored));
        // Loads the text from the file into a new store, which goes on answering from memory once
        // the file is replaced below.
        restart();
        // A folder in the file's place stops every write, even the superuser's.
        QVERIFY(QFile::remove(fileName()));
        QVERIFY(QDir().mkdir(fileName()));

        OperatorAlerts alerts;
        const AppSettingModel document = SettingConfigStore(*m_cache, alerts).load();
        QCOMPARE(document.placeList->first().placeName, QStringLiteral("My Farm"));
        // The default is returned to the caller, but the stored text must remain, since it is the
        // last copy there is.
        QCOMPARE(m_cache->get<QString>(PrefKeys::settingKey), stored);
        // The failed write must not leave the backup key in memory as though the copy had been
        // made.
        QVERIFY(!m_cache->contains(SettingConfigStore::backupKey));
        QCOMPARE(alerts.takePending(),
                 QStringList{QStringLiteral("The stored setting setting_key_ cannot be read and could not be kept "
                                            "aside; it is left as it is and the default is used: not valid JSON")});
        QVERIFY(QDir(fileName()).removeRecursively());
    }

    void documentWithAbsentListsIsKept()
    {
        QVERIFY(m_cache->setString(PrefKeys::settingKey, QStringLiteral(R"({"usageModel":1})")));
        const AppSettingModel document = SettingConfigStore(*m_cache).load();
        QCOMPARE(document.usageModel, 1);
        // Members missing from valid JSON stay absent: no default farm is filled in, because the
        // document as a whole is readable.
        QVERIFY(!document.placeList);
        QVERIFY(!document.currentPlace);
        QVERIFY(!m_cache->get<QString>(SettingConfigStore::backupKey));
        // Loading does not write the document back in a completed form; the text is the same as
        // before.
        QCOMPARE(*m_cache->get<QString>(PrefKeys::settingKey), QStringLiteral(R"({"usageModel":1})"));
    }
};

QTEST_GUILESS_MAIN(TestSettingConfigStore)
#include "TestSettingConfigStore.moc"
