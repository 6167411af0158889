/*
 * Checks the English and Chinese text tables and the Translator that reads them. The first test
 * compares the tables as a whole; the table-driven ones look up single keys, with and without
 * parameters, through a Translator of their own. The rest cover the change signal and the shared
 * Translator::instance(), whose language also decides the wording of the logger's line about
 * dropped lines. Keys are Chinese texts, so a key that is missing from the tables still comes back
 * as readable text.
 */
#include "core/i18n/ProgramTranslations.h"
#include "core/i18n/TranslationLibrary.h"
#include "core/i18n/TranslationTable.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"

#include <QSignalSpy>
#include <QTest>

class TestTranslator : public QObject
{
    Q_OBJECT

private slots:
    void tablesHoldTheSameKeys()
    {
        const auto &english = TranslationLibrary::enUs();
        const auto &chinese = TranslationLibrary::zhCn();
        // The sheet's 225 keys, and the program's own texts beside them under keys of their own.
        QCOMPARE(TranslationTable::entries().size(), size_t(225));
        // The sum holds only if no program text reuses a key of the sheet: a shared key would be
        // stored once and make the tables smaller.
        const qsizetype keys = 225 + qsizetype(ProgramTranslations::entries().size());
        QCOMPARE(english.size(), keys);
        QCOMPARE(chinese.size(), keys);
        // One direction is enough: both tables have the same size, so if every English key is in
        // the Chinese table, the key sets are equal.
        for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
            QVERIFY2(!it.key().isEmpty(), "empty key");
            QVERIFY2(chinese.contains(it.key()), qPrintable(it.key()));
        }
        QCOMPARE(TranslationLibrary::keys().size(), 2);
        // The map is keyed by the short codes "en" and "zh", the same codes Translator reports as
        // its language.
        QCOMPARE(TranslationLibrary::keys().value(QStringLiteral("en")), english);
        QCOMPARE(TranslationLibrary::keys().value(QStringLiteral("zh")), chinese);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zh key mixing latin letters") << "zh" << QStringLiteral(u"更改IP") << QStringLiteral(u"更改IP");
        // Key and Chinese text may differ, so even Chinese needs the lookup and cannot simply show
        // the key.
        QTest::newRow("zh text differs from key") << "zh" << QStringLiteral(u"确认删除") << QStringLiteral(u"确认删除 ?");
        // The blank at the start belongs to the stored text; trimming the table would break this
        // row.
        QTest::newRow("en leading blank") << "en" << QStringLiteral(u"执行间隔时间") << QStringLiteral(" Thread Delay");
        QTest::newRow("en line break") << "en" << QStringLiteral(u"删除场地后,对应的扫描网段也将会被删除")
                                       << QStringLiteral("The IP segments associated with \nthe farm will also be deleted");
        // The Chinese text has its line break where the key has none, and at another place than
        // the English one.
        QTest::newRow("zh line break") << "zh" << QStringLiteral(u"删除场地后,对应的扫描网段也将会被删除")
                                       << QStringLiteral(u"删除场地后,\n对应的扫描网段也将会被删除");
        QTest::newRow("en curly apostrophe") << "en" << QStringLiteral(u"温度异常")
                                             << QStringLiteral(u"Temperature abnormal, please check the device\u2019s ambient temperature");
        // English uses the single character U+2026 while the Chinese text of the same key, in the
        // next row, has three full stops. Both are kept as they are.
        QTest::newRow("en ellipsis character") << "en" << QStringLiteral(u"指令正在执行中")
                                               << QStringLiteral(u"Processing instructions\u2026");
        QTest::newRow("zh three dots") << "zh" << QStringLiteral(u"指令正在执行中") << QStringLiteral(u"指令正在执行中...");
        QTest::newRow("zh full-width comma and stop") << "zh" << QStringLiteral(u"线程数量说明")
                                                      << QStringLiteral(u"增加线程可能会导致网络拥塞\uFF0C这可能会影响扫描到的机器数量\u3002");
        QTest::newRow("zh full-width question mark") << "zh" << QStringLiteral(u"确认修改吗") << QStringLiteral(u"确认修改吗\uFF1F");
        // This comma stays half-width, unlike the full-width one above, so punctuation must not be
        // unified across the table.
        QTest::newRow("zh half-width comma kept") << "zh" << QStringLiteral(u"网段不合法请检查格式") << QStringLiteral(u"网段不合法, 请检查格式");
        // Without parameters the @names stay in the text, for a caller to fill in.
        QTest::newRow("en parameters left in") << "en" << QStringLiteral(u"IP段与总计")
                                               << QStringLiteral("IP segment: [ @ipSegment ] , count[ @count ]");
        // A language without a table of its own gets the English texts.
        QTest::newRow("other language falls back to en") << "fr" << QStringLiteral(u"刷新") << QStringLiteral("Refresh");
        QTest::newRow("en last row") << "en" << QStringLiteral(u"确认要继续执行吗?") << QStringLiteral("Confirm to continue?");
        QTest::newRow("missing key zh") << "zh" << QStringLiteral(u"无IP Segment数据") << QStringLiteral(u"无IP Segment数据");
        // This is the beginning of the key in the first row, yet it counts as missing: keys match
        // whole, and a missing key is returned as it is.
        QTest::newRow("missing key en") << "en" << QStringLiteral(u"更改") << QStringLiteral(u"更改");
        QTest::newRow("log line untouched") << "en" << QStringLiteral(u"初始化线程延迟:") << QStringLiteral(u"初始化线程延迟:");
    }

    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Translator translator;
        translator.setLanguage(language);
        QCOMPARE(translator.translate(key), expected);
        QCOMPARE(translator.translate(key).toUtf8(), expected.toUtf8());
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Translator::Parameters>("parameters");
        QTest::addColumn<QString>("expected");
        // Names are given without the @ that marks them in the text: "days" fills in @days.
        const Translator::Parameters days{{QStringLiteral("days"), QStringLiteral("2")}};
        QTest::newRow("days en") << "en" << QStringLiteral(u"天") << days << QStringLiteral("2 days");
        QTest::newRow("days zh") << "zh" << QStringLiteral(u"天") << days << QStringLiteral(u"2 天");
        const Translator::Parameters count{{QStringLiteral("count"), QStringLiteral("3")}};
        QTest::newRow("successes en") << "en" << QStringLiteral(u"操作成功") << count << QStringLiteral("3 successful");
        // The value goes where each language has its placeholder: first in English, in the middle
        // in Chinese.
        QTest::newRow("successes zh") << "zh" << QStringLiteral(u"操作成功") << count << QStringLiteral(u"操作成功 3 条");
        QTest::newRow("two parameters")
            << "zh" << QStringLiteral(u"IP段与总计")
            << Translator::Parameters{{QStringLiteral("ipSegment"), QStringLiteral("10.0.0.1-9")},
                                      {QStringLiteral("count"), QStringLiteral("9")}}
            << QStringLiteral(u"IP段: [ 10.0.0.1-9 ] , 总计[ 9 ]");
        // A placeholder without a value stays visible, and the others in the same text are still
        // replaced.
        QTest::newRow("missing value stays") << "en" << QStringLiteral(u"IP段与总计") << count
                                             << QStringLiteral("IP segment: [ @ipSegment ] , count[ 3 ]");
        // A parameter the text does not mention is ignored.
        QTest::newRow("unused parameter") << "en" << QStringLiteral(u"刷新") << count << QStringLiteral("Refresh");
        QTest::newRow("no parameters") << "en" << QStringLiteral(u"天") << Translator::Parameters{}
                                       << QStringLiteral("@days days");
    }

    void parameters()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(Translator::Parameters, parameters);
        QFETCH(QString, expected);
        Translator translator;
        translator.setLanguage(language);
        QCOMPARE(translator.translate(key, parameters), expected);
    }

    void languageChangeIsSignalled()
    {
        Translator translator;
        QCOMPARE(translator.language(), QStringLiteral("en"));
        // The spy is attached before any change, so its count covers every setLanguage() call in
        // this test.
        QSignalSpy spy(&translator, &Translator::languageChanged);
        // Setting the language already in use sends no signal.
        translator.setLanguage(QStringLiteral("en"));
        QCOMPARE(spy.count(), 0);
        translator.setLanguage(QStringLiteral("zh_CN"));
        QCOMPARE(spy.count(), 1);
        // The signal carries the short code, not the "zh_CN" that was passed in.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("zh"));
        // The text differs from its key, so this shows that the Chinese table is in use and not
        // the fallback to the key.
        QCOMPARE(translator.translate(QStringLiteral(u"类型")), QStringLiteral(u"型号"));
        // Another spelling of Chinese comes down to the same "zh", so nothing changes and the
        // count stays at 1.
        translator.setLanguage(QStringLiteral("zh-Hans"));
        QCOMPARE(spy.count(), 1);
    }

    // The line that counts dropped log lines speaks the program's language.
    void droppedLinesLineFollowsTheLanguage()
    {
        // The one translator the logger's message depends on. It is shared by the whole process,
        // so the test sets its language first and does not rely on what it was.
        Translator &program = Translator::instance();
        program.setLanguage(QStringLiteral("en"));
        QCOMPARE(Logger::droppedLinesMessage(3),
                 QStringLiteral("3 log lines dropped: app.log could not be written or the log writer fell behind"));
        program.setLanguage(QStringLiteral("zh"));
        QCOMPARE(Logger::droppedLinesMessage(3), QStringLiteral(u"丢弃了 3 行日志: app.log 无法写入或日志写入跟不上"));
        // Another translator leaves the program's log as it is.
        Translator other;
        other.setLanguage(QStringLiteral("en"));
        QCOMPARE(Logger::droppedLinesMessage(3), QStringLiteral(u"丢弃了 3 行日志: app.log 无法写入或日志写入跟不上"));
        // Puts the shared translator back to English, as it outlives this test.
        program.setLanguage(QStringLiteral("en"));
    }
};

// The class is declared in a .cpp file, so the code moc generates for it has to be included at the
// end, after the class.
QTEST_GUILESS_MAIN(TestTranslator)
#include "TestTranslator.moc"
