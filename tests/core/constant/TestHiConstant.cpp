/*
 * Checks the fixed tables of HiConstant, its two configurable web addresses and its settings
 * document. The table tests compare keys and look up labels without stored state. The addresses
 * and the document go through the program's HiCache instance, which initTestCase() has to open
 * first, so these tests share one store and the address test removes what it put there.
 */
#include <QCoreApplication>
#include <QTest>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/HiConstant.h"
#include "core/model/MachineLogModel.h"

namespace {

// Keeps the table's order, so comparing the result checks the sequence as well as the keys.
QStringList keys(const QList<HiConstant::Option> &table)
{
    QStringList list;
    for (const HiConstant::Option &item : table)
        list.append(item.key);
    return list;
}

} // namespace

class TestHiConstant : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_hiconstant"));
        // Opens the shared instance at once; asked for through getInstance() alone, it would still
        // be closed when the first test reads it.
        QVERIFY(HiCache::preInit());
    }

    void tablesHoldTheirKeysInOrder()
    {
        // The order is not numeric, as "7" and "9" stand between "3" and "4". Sorting the table
        // would break this check.
        QCOMPARE(keys(HiConstant::buttonListTxt()),
                 (QStringList{"1", "2", "3", "7", "9", "4", "8", "10", "11", "13", "5", "12", "6", "14"}));
        // valueOf() searches by key and not by position: "10" is the eighth entry of this table.
        QCOMPARE(HiConstant::valueOf(HiConstant::buttonListTxt(), u"10"), QStringLiteral(u"设为STATIC"));
        QCOMPARE(HiConstant::valueOf(HiConstant::machineTypeListTxt(), u"2"), QStringLiteral(u"蚂蚁矿机"));
        QCOMPARE(HiConstant::valueOf(HiConstant::machineTypeListTxt(), u"1"), QStringLiteral("Tarsio"));
        QCOMPARE(keys(HiConstant::SCHEDULE_WEEK_LIST()), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(HiConstant::valueOf(HiConstant::SCHEDULE_WEEK_LIST(), u"7"), QStringLiteral(u"周日"));
        QCOMPARE(keys(HiConstant::languageDropdownItems()), (QStringList{"zh", "en", "system"}));
        QCOMPARE(HiConstant::valueOf(HiConstant::triggerConditionListTxt(), u"4"), QStringLiteral(u"不等于"));
        QCOMPARE(HiConstant::valueOf(HiConstant::monitoringCycleListTxt(), u"7"), QStringLiteral("9000"));
    }

    void powerLevelMap_data()
    {
        QTest::addColumn<QString>("level");
        // An empty text in this column stands for a level without an entry.
        QTest::addColumn<QString>("sent");
        QTest::newRow("lowest") << "1" << "-1";
        QTest::newRow("four") << "4" << "-4";
        // In this row and the next the text sent is the level less ten, 11 to 1 and 15 to 5, while
        // 1 and 4 change their sign and 16 stays as it is.
        QTest::newRow("eleven") << "11" << "1";
        QTest::newRow("fifteen") << "15" << "5";
        QTest::newRow("sixteen") << "16" << "16";
        QTest::newRow("zero is not listed") << "0" << "";
        QTest::newRow("five is not listed") << "5" << "";
    }

    void powerLevelMap()
    {
        QFETCH(QString, level);
        QFETCH(QString, sent);
        const std::optional<QString> value = HiConstant::valueOf(HiConstant::powerLevelMappingListTxt(), level);
        QCOMPARE(value.value_or(QString()), sent);
        // Needed beside the comparison above, where value_or() makes a missing entry look the same
        // as one listed with empty text.
        QCOMPARE(value.has_value(), !sent.isEmpty());
    }

    void initialColumnOrderNamesRecordFields()
    {
        const QStringList &order = HiConstant::initialColumnOrder();
        QCOMPARE(order.size(), 27);
        QCOMPARE(order.first(), QStringLiteral("id"));
        QCOMPARE(order.last(), QStringLiteral("machineType"));
        QStringList derived;
        // Gathers the columns that are not fields of the machine record. Of the 27 columns, 24
        // must be known to MachineLogModel; a misspelt key, or a new column without a field, would
        // turn up in this list and fail the comparison.
        for (const QString &key : order) {
            if (!MachineLogModel::field(key))
                derived.append(key);
        }
        QCOMPARE(derived, (QStringList{"sequence", "pool", "protocol"}));
    }

    void webAddressesAreSettings()
    {
        // With nothing stored under the two keys, the built-in addresses apply.
        QCOMPARE(HiConstant::varnel_home_url(), QUrl(HiConstant::defaultHomePageUrl));
        QCOMPARE(HiConstant::varnel_after_url(), QUrl(HiConstant::defaultSupportPageUrl));

        QVERIFY(HiCache::getInstance().setString(HiConstant::homePageUrlKey, QStringLiteral("http://127.0.0.1:8080/home")));
        QVERIFY(HiCache::getInstance().setString(HiConstant::supportPageUrlKey, QStringLiteral("not a web address")));
        QCOMPARE(HiConstant::varnel_home_url(), QUrl("http://127.0.0.1:8080/home"));
        // The stored text is not usable as an address, so the default is returned instead of an
        // invalid QUrl.
        QCOMPARE(HiConstant::varnel_after_url(), QUrl(HiConstant::defaultSupportPageUrl));
        // Both keys are removed because the instance outlives this test and the defaults are
        // expected where nothing is stored.
        QVERIFY(HiCache::getInstance().remove(HiConstant::homePageUrlKey));
        QVERIFY(HiCache::getInstance().remove(HiConstant::supportPageUrlKey));
    }

    void settingDocumentIsReadOncePerRun()
    {
        AppSettingModel &first = HiConstant::getSettingConfig();
        QCOMPARE(first.placeList->size(), 1);
        QCOMPARE(first.placeList->first().placeName, QStringLiteral("My Farm"));
        // Merely asking for the document has created the default farm and saved it.
        QVERIFY(HiCache::getInstance().get<QString>(PrefKeys::settingKey));

        // A copy and not a reference: editing through a reference would change the shared document
        // itself and make the last check meaningless.
        AppSettingModel changed = first;
        changed.placeList->first().placeName = QStringLiteral("Second");
        QVERIFY(HiConstant::setSettingConfig(changed));
        QVERIFY(HiCache::getInstance().get<QString>(PrefKeys::settingKey)->contains("Second"));

        AppSettingModel &again = HiConstant::getSettingConfig();
        // The same object comes back with its old name although the store now holds "Second", so
        // setSettingConfig() writes for the next start and leaves the running document untouched.
        QCOMPARE(&again, &first);
        QCOMPARE(again.placeList->first().placeName, QStringLiteral("My Farm"));
    }
};

QTEST_GUILESS_MAIN(TestHiConstant)
#include "TestHiConstant.moc"
