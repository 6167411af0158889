/*
 * Runs HiCache, the typed preference store, against real ini files. Before a test or data row,
 * init() names m_path after the running test function and removes the file there; openCache() then
 * opens a store on it, and several tests open a second one on the same path to see what a later
 * start would read. Write failures are produced for real on a small tmpfs, so that test needs
 * Linux mount calls and is skipped where mounting is refused. Refused values are checked by
 * counting messages in app.log. The last test turns to the program-wide instance, which needs a
 * running event loop to open.
 */
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace {

// Reads app.log from the current working directory. A log that cannot be opened reads as empty
// text, so a count taken before the first message is 0 and not a failure.
QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A failing QVERIFY here leaves this helper but not the test that called it, though the test is
// marked as failed. Closing the file when it goes out of scope flushes the content, so a store
// opened after the call sees it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file system of 64 KiB of its own (tmpfs), mounted on a fresh folder and unmounted when
// this goes, whatever the test's outcome. Mounting needs the right to (root, here).
class TinyFileSystem
{
public:
    // Ends either with m_mounted set or with a text in m_error. The caller must look at error()
    // before using the folder, because without the mount the paths lead to the ordinary disk,
    // where fill() would not stop at 64 KiB.
    TinyFileSystem()
    {
        if (!m_folder.isValid()) {
            m_error = QStringLiteral("no folder to mount on");
            return;
        }
        // The size option is what makes a full disk quick to reach, as a tmpfs without it may grow
        // to half of the machine's memory.
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            m_error = QStringLiteral("a small file system cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        else
            m_mounted = true;
    }
    // MNT_DETACH takes the mount away at once, even with a file on it still open or with the extra
    // bind mount of makeFileReadOnly() beneath it. This body runs before m_folder is destroyed, so
    // QTemporaryDir then deletes a plain folder and not a busy mount point.
    ~TinyFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    // One object stands for one mount; a copy would unmount the same folder a second time.
    TinyFileSystem(const TinyFileSystem &) = delete;
    TinyFileSystem &operator=(const TinyFileSystem &) = delete;

    // Empty once mounted.
    const QString &error() const { return m_error; }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

    // Writes filler until no byte more fits.
    void fill() const
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        // flush() belongs in the condition because QFile buffers: write() alone can accept a block
        // that the disk then refuses. With 4096 bytes a turn, 64 KiB hold at most 16 blocks, so
        // the loop ends soon. The filler file stays behind and keeps the space taken.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    bool makeReadOnly() const
    {
        // A remount changes the flags of the mounted file system in place, so the files written
        // before stay readable while new writes fail with EROFS, for root too. The system refuses
        // it while a file there is open for writing, which the caller sees as false.
        return ::mount(nullptr, QFile::encodeName(m_folder.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // The one file read-only (bound read-only over itself), its folder still writable: what a
    // read-only file is to root, whom permission bits do not stop.
    bool makeFileReadOnly(const QString &name) const
    {
        const QByteArray path = QFile::encodeName(filePath(name));
        // Two calls are needed, since the kernel ignores MS_RDONLY when a bind mount is first
        // made. The first lays the file over itself; the second, with MS_BIND beside MS_REMOUNT,
        // makes just that bind read-only and leaves the rest of the file system writable.
        return ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
            && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir m_folder;
    QString m_error;
    // Set after a successful mount and read by the destructor, which must not unmount a folder
    // where nothing was mounted.
    bool m_mounted = false;
};

} // namespace

class TestHiCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

    // A store that fails to open is returned all the same, with a warning in the test output, so
    // the caller's own checks decide the outcome.
    std::unique_ptr<HiCache> openCache()
    {
        auto cache = std::make_unique<HiCache>(m_path);
        const Result<void> opened = cache->init();
        if (!opened)
            qWarning("%s", qPrintable(opened.error()));
        return cache;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_hicache"));
        // The folder is shared by the test functions. If this check fails, Qt Test runs none of
        // them.
        QVERIFY(m_dir.isValid());
    }

    // Qt Test calls this before every data row as well, and the rows of one function share one
    // file name. Without the removal, a row would start with what the row before it had stored. On
    // the first row there is nothing to remove, and the false that remove() returns is ignored.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_path);
    }

    void emptyStoreHasNoKey_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString &key : {PrefKeys::settingKey, PrefKeys::i18nKey, PrefKeys::tempUnitKey,
                                   PrefKeys::enableLoopKey, PrefKeys::autoScanIntervalKey,
                                   PrefKeys::threadCountIntervalKey, PrefKeys::threadDelayIntervalKey,
                                   PrefKeys::poolSettingKey, PrefKeys::triggerSettingKey,
                                   PrefKeys::scheduleSettingKey, PrefKeys::customColumnKey,
                                   PrefKeys::columnOrderKey})
            QTest::newRow(qPrintable(key)) << key;
    }

    void emptyStoreHasNoKey()
    {
        QFETCH(QString, key);
        const auto cache = openCache();
        // init() has removed the file, so this also shows that a store opens without one.
        QVERIFY(cache->isOpen());
        // Four types are asked for because a missing key must give an empty optional whatever the
        // type, and not 0, false or an empty list that could pass for a stored value.
        QVERIFY(!cache->get<QString>(key));
        QVERIFY(!cache->get<int>(key));
        QVERIFY(!cache->get<bool>(key));
        QVERIFY(!cache->get<QStringList>(key));
    }

    // Every kind reads back at once and again after the file has been read anew.
    void valuesSurviveAReopen()
    {
        // The values are picked for what the ini format does with commas: "a, b" must stay one
        // item of three, a list of one must not come back as plain text, and the JSON text must
        // not be split at its commas.
        const QStringList order{QStringLiteral("ip"), QStringLiteral("a, b"), QStringLiteral("dna")};
        const QStringList single{QStringLiteral("only, one")};
        const QString document = QStringLiteral(u"{\"placeName\":\"我的矿场, 1\",\"n\":[1,2]}");
        {
            const auto cache = openCache();
            QVERIFY(cache->setInt(PrefKeys::tempUnitKey, 2));
            QCOMPARE(cache->get<int>(PrefKeys::tempUnitKey), std::optional<int>(2));
            QVERIFY(cache->setBool(PrefKeys::enableLoopKey, true));
            QVERIFY(cache->setString(PrefKeys::threadDelayIntervalKey, QStringLiteral("1.0")));
            QVERIFY(cache->setString(PrefKeys::settingKey, document));
            QVERIFY(cache->setStringList(PrefKeys::columnOrderKey, order));
            QVERIFY(cache->setStringList(QStringLiteral("single"), single));
            QVERIFY(cache->setStringList(QStringLiteral("none"), {}));
            QCOMPARE(cache->get<QStringList>(QStringLiteral("single")), std::optional(single));
            // A stored empty list is a value: the optional holds a list without items, unlike the
            // empty optional of a missing key.
            QCOMPARE(cache->get<QStringList>(QStringLiteral("none")), std::optional(QStringList()));
        }
        // Change the file behind the first store so the next one must parse it again.
        QSettings(m_path, QSettings::IniFormat).setValue(QStringLiteral("touch"), 1);
        const auto cache = openCache();
        QCOMPARE(cache->get<int>(PrefKeys::tempUnitKey), std::optional<int>(2));
        QCOMPARE(cache->get<bool>(PrefKeys::enableLoopKey), std::optional<bool>(true));
        QCOMPARE(cache->get<QString>(PrefKeys::threadDelayIntervalKey), std::optional(QStringLiteral("1.0")));
        QCOMPARE(cache->get<QString>(PrefKeys::settingKey), std::optional(document));
        QCOMPARE(cache->get<QStringList>(PrefKeys::columnOrderKey), std::optional(order));
        QCOMPARE(cache->get<QStringList>(QStringLiteral("single")), std::optional(single));
        QCOMPARE(cache->get<QStringList>(QStringLiteral("none")), std::optional(QStringList()));

        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        // Looks at the raw text to pin the forms on disk: 1.0 keeps its decimal and a boolean is
        // the word true. The line break in the pattern matters, since without it tempUnitKey=2
        // would also match a stored 20. On failure the whole file is printed.
        QVERIFY2(ini.contains("threadDelayIntervalKey=1.0\n"), ini.constData());
        QVERIFY2(ini.contains("tempUnitKey=2\n"), ini.constData());
        QVERIFY2(ini.contains("enableLoopKey=true\n"), ini.constData());
    }

    void removeDeletesOnlyTheKey()
    {
        const auto cache = openCache();
        QVERIFY(cache->setInt(PrefKeys::autoScanIntervalKey, 5));
        QVERIFY(cache->remove(PrefKeys::i18nKey)); // not stored: changes nothing
        QCOMPARE(cache->get<int>(PrefKeys::autoScanIntervalKey), std::optional<int>(5));
        QVERIFY(cache->setString(PrefKeys::i18nKey, QStringLiteral("zh")));
        QVERIFY(cache->remove(PrefKeys::i18nKey));
        QVERIFY(!cache->get<QString>(PrefKeys::i18nKey));
        QCOMPARE(cache->get<int>(PrefKeys::autoScanIntervalKey), std::optional<int>(5));
        // A second store on the same path, opened while the first still lives, must not see the
        // removed key either.
        QVERIFY(!openCache()->get<QString>(PrefKeys::i18nKey));
    }

    // A file edited by hand, or written by another version, must not break a read.
    void wrongTypeReadsAsNothingAndIsLogged_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("asType");
        QTest::newRow("text as integer") << QByteArray("tempUnitKey=abc") << QStringLiteral("int");
        QTest::newRow("fraction as integer") << QByteArray("tempUnitKey=1.5") << QStringLiteral("int");
        QTest::newRow("number as boolean") << QByteArray("tempUnitKey=1") << QStringLiteral("bool");
        // QSettings splits an unquoted value at its commas, so this line arrives as the list "a"
        // and "b" and not as one text.
        QTest::newRow("list as text") << QByteArray("tempUnitKey=a, b") << QStringLiteral("text");
        QTest::newRow("list as integer") << QByteArray("tempUnitKey=1, 2") << QStringLiteral("int");
        // QSettings decodes this notation to a QByteArray, a type that none of the store's setters
        // used here writes.
        QTest::newRow("byte array as list") << QByteArray("tempUnitKey=@ByteArray(x)") << QStringLiteral("list");
    }

    void wrongTypeReadsAsNothingAndIsLogged()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, asType);
        // QSettings keeps keys without a group under [General] in an ini file, so the line is
        // found under the plain name tempUnitKey.
        writeFile(m_path, "[General]\n" + line + "\n");
        const QString logged = QStringLiteral("preference tempUnitKey does not hold a value of type");
        // Earlier rows log the same words, so the row compares with the count found beforehand:
        // with two such messages already there, it expects three.
        const qsizetype before = logText().count(logged);
        const auto cache = openCache();
        QVERIFY(cache->isOpen());
        bool read = true;
        if (asType == QLatin1String("int"))
            read = cache->get<int>(PrefKeys::tempUnitKey).has_value();
        else if (asType == QLatin1String("bool"))
            read = cache->get<bool>(PrefKeys::tempUnitKey).has_value();
        else if (asType == QLatin1String("text"))
            read = cache->get<QString>(PrefKeys::tempUnitKey).has_value();
        else
            read = cache->get<QStringList>(PrefKeys::tempUnitKey).has_value();
        QVERIFY(!read);
        // Polls for up to five seconds by default, because the message may reach the file a little
        // after the read returns.
        QTRY_COMPARE(logText().count(logged), before + 1);
    }

    // Before init(), writes and removals report failure and reads give nothing. The read after
    // init() shows that the refused write was not kept for later, and the last check that neither
    // it nor opening the store created a file.
    void closedStoreReadsNothingAndDropsWrites()
    {
        HiCache cache(m_path);
        QVERIFY(!cache.isOpen());
        QVERIFY(!cache.setInt(PrefKeys::tempUnitKey, 2));
        QVERIFY(!cache.remove(PrefKeys::tempUnitKey));
        QVERIFY(!cache.get<int>(PrefKeys::tempUnitKey));
        QVERIFY(cache.init());
        QVERIFY(!cache.get<int>(PrefKeys::tempUnitKey));
        QVERIFY(!QFile::exists(m_path));
    }

    void unreadableStoreFailsToOpen()
    {
        // A folder where the file should be cannot be read as one, not even by root.
        QVERIFY(QDir().mkpath(m_path));
        HiCache cache(m_path);
        const Result<void> opened = cache.init();
        QVERIFY(!opened);
        QVERIFY(!cache.isOpen());
        QVERIFY(opened.error().contains(m_path));
        // init() clears the path with QFile::remove(), which does not delete a folder, so the
        // folder is taken away here.
        QDir(m_path).removeRecursively();
    }

    // A write that fails names the system's reason, not only QSettings' "access error".
    void failedWriteNamesTheSystemsReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        // The reasons are the C library's English texts for ENOSPC and EROFS, compared word for
        // word further down.
        QTest::newRow("full disk") << "full" << QStringLiteral("No space left on device");
        QTest::newRow("read-only file system") << "read-only folder" << QStringLiteral("Read-only file system");
        QTest::newRow("read-only file in a writable folder") << "read-only file" << QStringLiteral("Read-only file system");
    }
    void failedWriteNamesTheSystemsReason()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const TinyFileSystem disk;
        if (!disk.error().isEmpty())
            QSKIP(qPrintable(disk.error()));
        const QString path = disk.filePath(QStringLiteral("prefs.ini"));
        {
            HiCache cache(path);
            QVERIFY(cache.init());
            // This write has to succeed before the fault is set up: it creates prefs.ini, which
            // makeFileReadOnly() needs as a mount point, and it stores the value that must outlive
            // the failed write.
            QVERIFY(cache.setString(PrefKeys::i18nKey, QStringLiteral("before")));
            if (fault == QLatin1String("read-only folder"))
                QVERIFY(disk.makeReadOnly());
            else if (fault == QLatin1String("read-only file"))
                QVERIFY(disk.makeFileReadOnly(QStringLiteral("prefs.ini")));
            else
                disk.fill();
            // 20000 characters need five blocks of 4096 bytes, more than the filled disk can still
            // take, whereas a short text might fit into space the file already holds.
            const Result<void> written = cache.setString(PrefKeys::i18nKey, QString(20000, QLatin1Char('v')));
            QVERIFY(!written);
            QCOMPARE(written.error(), QStringLiteral("preferences %1 cannot be written: %2").arg(path, reason));
            // The refused text must not linger in memory either: the same store still answers with
            // the old value.
            QCOMPARE(cache.get<QString>(PrefKeys::i18nKey), std::optional<QString>(QStringLiteral("before")));
        }
    }

    // The program's instance: asked for before start-up opened it, it opens on the next
    // turn of the event loop; preInit() then hands out the same, open instance.
    void programInstanceOpensLater()
    {
        // Has to be the first use of the instance in this process, since the test needs to meet it
        // unopened. The other tests build their own HiCache objects and leave it alone.
        HiCache &early = HiCache::getInstance();
        QVERIFY(!early.isOpen());
        QVERIFY(!early.get<int>(PrefKeys::tempUnitKey));
        // QTRY_VERIFY runs the event loop while it waits, and the delayed opening depends on that.
        QTRY_VERIFY(early.isOpen());
        const Result<HiCache *> started = HiCache::preInit();
        QVERIFY(started);
        QCOMPARE(started.value(), &early);
        QCOMPARE(&HiCache::getInstance(), &early);
        QVERIFY(early.setInt(PrefKeys::threadCountIntervalKey, 30));
        QCOMPARE(early.get<int>(PrefKeys::threadCountIntervalKey), std::optional<int>(30));
        // The instance is not given m_path, so init() does not clear its file; the key is taken
        // out by hand.
        QVERIFY(early.remove(PrefKeys::threadCountIntervalKey));
    }
};

// Supplies main() with a QCoreApplication and thus an event loop, but no GUI. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHiCache)
#include "TestHiCache.moc"
