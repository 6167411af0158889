/*
 * Checks that FarmSettingsDocument works as one shared copy in memory, saved whole as JSON under a
 * single preference key. The tests edit it through PlaceService or directly, then compare the
 * model in memory with the text in the store and count the changed() signals. A test gets its own
 * ini file in a temporary folder and its own SQLite database in memory, which PlaceService needs
 * through ScanIpDao.
 */
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/db/ScanIpDao.h"
#include "core/model/JsonMembers.h"
#include "core/service/PlaceService.h"

// The one farm settings document that the farm service and the compact settings both edit.
class TestFarmSettingsDocument : public QObject
{
    Q_OBJECT

private:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // DAO goes before its database and the cache before the folder that holds its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HiCache> m_cache;
    QSqlDatabase m_db;
    std::unique_ptr<ScanIpDao> m_ipDao;

    // The document as the next start reads it.
    AppSettingModel storedDocument() const
    {
        // Decodes the raw text from the store, past FarmSettingsDocument, so the tests see what
        // was saved and not what is in memory. Text that fails to decode gives a default model.
        const QString text = m_cache->get<QString>(PrefKeys::settingKey).value_or(QString());
        Result<AppSettingModel> document = AppSettingModel::decode(JsonMembers::parse(text));
        return document ? document.value() : AppSettingModel();
    }

    // The same id gives an equal Place, for instance "a" with the name "Farm a", so the tests use
    // it for input and for the expected value.
    static Place farm(const QString &id)
    {
        return Place{id, QStringLiteral("Farm ") + id, std::nullopt};
    }

    static QStringList farmIds(const AppSettingModel &document)
    {
        QStringList ids;
        for (const Place &place : document.placeList.value_or(QList<Place>()))
            ids.append(place.id.value_or(QString()));
        return ids;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_cache = std::make_unique<HiCache>(m_dir->filePath(QStringLiteral("prefs.ini")));
        QVERIFY(m_cache->init());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("document"));
        // Such a database lives as long as its connection, so a test starts with an empty one.
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        m_ipDao = std::make_unique<ScanIpDao>(m_db);
    }

    // Qt warns about a connection still in use when it is removed by name. So the DAO goes first,
    // and m_db is overwritten with an invalid handle before removeDatabase().
    void cleanup()
    {
        m_ipDao.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("document"));
        m_cache.reset();
        m_dir.reset();
    }

    // Each side's save writes what the other side changed: nothing is undone, and the usage
    // mode survives the farm service's saves.
    void neitherSideUndoesTheOther()
    {
        FarmSettingsDocument document(*m_cache, AppSettingModel());
        PlaceService service(*m_cache, document, *m_ipDao);
        service.initSetting();
        // Attached after initSetting(), so signals from that set-up are not counted.
        QSignalSpy changed(&document, &FarmSettingsDocument::changed);

        QVERIFY(service.doAddPlace(farm(QStringLiteral("a"))));
        // The compact side's own edits, on the same document.
        document.model().placeList->append(farm(QStringLiteral("b")));
        // Saves the whole document, and with it farm "b", which was appended straight to the
        // model.
        document.changeUsageMode(1);
        QVERIFY(service.changeCurrentPlace(QStringLiteral("b")));
        // One signal each for doAddPlace(), changeUsageMode() and changeCurrentPlace(). The direct
        // append sends none.
        QCOMPARE(changed.count(), 3);

        AppSettingModel stored = storedDocument();
        QCOMPARE(farmIds(stored), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(stored.usageModel, 1);
        QCOMPARE(stored.currentPlace, farm(QStringLiteral("b")));

        QVERIFY(service.doDelPlace(farm(QStringLiteral("a"))));
        stored = storedDocument();
        QCOMPARE(farmIds(stored), QStringList{QStringLiteral("b")});
        QCOMPARE(stored.usageModel, 1);

        // The next start reads the same document back.
        FarmSettingsDocument again(*m_cache);
        // Built without a model, the second document takes its content from the cache, and must
        // equal the first one in memory.
        QCOMPARE(again.model(), document.model());
        QCOMPARE(again.usageModel(), 1);
    }

    void customFields()
    {
        FarmSettingsDocument document(*m_cache, AppSettingModel());
        QSignalSpy changed(&document, &FarmSettingsDocument::changed);
        document.addCustomField(QStringLiteral("dna"));
        document.addCustomField(QStringLiteral("status"));
        document.removeCustomField(QStringLiteral("dna"));
        document.addCustomField(QStringLiteral("when"));
        // Removing a field that is not there stores the document all the same.
        document.removeCustomField(QStringLiteral("absent"));
        // Three additions and two removals, the one without effect included.
        QCOMPARE(changed.count(), 5);

        // After "dna" and "status" are added, "dna" removed and "when" added, "status" and "when"
        // remain, in the order they were added.
        const QList<CustomField> expected{{1, QStringLiteral("status")}, {1, QStringLiteral("when")}};
        QCOMPARE(*document.model().fieldList, expected);
        QCOMPARE(*storedDocument().fieldList, expected);
    }
};

QTEST_GUILESS_MAIN(TestFarmSettingsDocument)
#include "TestFarmSettingsDocument.moc"
