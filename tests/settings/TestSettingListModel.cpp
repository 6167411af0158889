/*
 * Checks the table model of the settings lists: what its cells, tooltips and titles return, and
 * how setRows replaces its content. Each test builds its own model from a column list, in which an
 * optional second value turns the tooltip of a column off. The interface language lives in one
 * Translator shared by the whole process, so it is put back to English before each test.
 */
#include "settings/SettingListModel.h"

#include "core/i18n/Translator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Farm
{
    QString name;
    QString desc;
};

// Name and description with tooltips, a password column without, and an action column.
const QList<SettingListModel::Column> farmColumns = {{QStringLiteral(u"名称")},
                                                     {QStringLiteral(u"描述")},
                                                     {QStringLiteral(u"密码"), false},
                                                     {QStringLiteral(u"操作")}};

} // namespace

class TestSettingListModel : public QObject
{
    Q_OBJECT

private slots:
    void init() { Translator::instance().setLanguage(QStringLiteral("en")); }

    void cellsAndTooltips_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("display");
        QTest::addColumn<QVariant>("tooltip");

        QTest::newRow("text with its tooltip") << 0 << 0 << QVariant(QStringLiteral("North")) << QVariant(QStringLiteral("North"));
        QTest::newRow("markup kept as typed") << 0 << 1 << QVariant(QStringLiteral("<b>main</b>"))
                                              << QVariant(QStringLiteral("<b>main</b>"));
        QTest::newRow("no tooltip for a hidden column") << 0 << 2 << QVariant(QStringLiteral("******")) << QVariant();
        // An empty text is still a valid display value, but its tooltip must be an invalid
        // QVariant and not an empty string.
        QTest::newRow("empty text, no tooltip") << 1 << 1 << QVariant(QString()) << QVariant();
        QTest::newRow("action cell holds nothing") << 0 << 3 << QVariant() << QVariant();
        // Row 1 has three cells for four columns, so column 3 lies past its end and must read as
        // an invalid value.
        QTest::newRow("short row leaves the rest empty") << 1 << 3 << QVariant() << QVariant();
    }

    void cellsAndTooltips()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, display);
        QFETCH(QVariant, tooltip);
        SettingListModel model(farmColumns);
        // Watches the model while setRows runs and fails the test if its signals or indexes break
        // the Qt model rules.
        QAbstractItemModelTester tester(&model);
        model.setRows({{QStringLiteral("North"), QStringLiteral("<b>main</b>"), QStringLiteral("******")},
                       {QStringLiteral("South"), QString(), QString()}});

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 4);
        const QModelIndex index = model.index(row, column);
        QCOMPARE(index.data(Qt::DisplayRole), display);
        QCOMPARE(index.data(Qt::ToolTipRole), tooltip);
        QVERIFY(!(index.flags() & Qt::ItemIsEditable));
    }

    void titlesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");

        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("Name");
        QTest::newRow("Chinese") << QStringLiteral("zh") << QStringLiteral(u"名称");
    }

    void titlesFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        SettingListModel model({{QStringLiteral(u"名称")}, {QStringLiteral(u"操作")}});

        // The model already exists when the language changes, so a title fixed at construction
        // would fail the English or the Chinese row.
        Translator::instance().setLanguage(language);

        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), title);
        // This role gives the untranslated key, whatever the language.
        QCOMPARE(model.headerData(0, Qt::Horizontal, SettingListModel::TitleKeyRole).toString(), QStringLiteral(u"名称"));
        // Section 2 is one past the last of the two columns.
        QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    }

    void typedRowsReplaceTheList()
    {
        SettingListModel model({{QStringLiteral(u"名称")}, {QStringLiteral(u"描述")}, {QStringLiteral(u"操作")}});
        QAbstractItemModelTester tester(&model);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Turns one Farm into its cells. It gives two for three columns, as the action column
        // holds no text.
        const auto cells = [](const Farm &farm) { return QStringList{farm.name, farm.desc}; };

        model.setRows(QList<Farm>{{QStringLiteral("North"), QStringLiteral("a")}, {QStringLiteral("South"), QStringLiteral("b")}},
                      cells);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("b"));

        // An empty list clears the rows, while the columns stay because they come from the
        // constructor.
        model.setRows(QList<Farm>{}, cells);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 3);
        // One reset for each setRows call, the one with the empty list included.
        QCOMPARE(resets.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSettingListModel)
#include "TestSettingListModel.moc"
