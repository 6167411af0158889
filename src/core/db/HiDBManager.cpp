#include "HiDBManager.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

QString operatingSystem()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

// One statement; its failure as the driver's text.
Result<QVariant> pragma(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        return Result<QVariant>::fail(statement + QStringLiteral(": ") + query.lastError().text());
    return Result<QVariant>::ok(query.next() ? query.value(0) : QVariant());
}

} // namespace

const QStringList &HiDBManager::journalSettings()
{
    // SQLite folds the log every 1 000 pages by default. A scan of 2 000 miners on 200 threads
    // logs about 4 500, nearly all of them in its last fraction of a second; with this bound its
    // saves end before a fold falls due, and the scan's database thread folds the log once the
    // scan is over (ScanSaver::checkpoint), so the UI connection's writes find it short.
    static const QStringList settings{QStringLiteral("PRAGMA journal_mode=WAL"),
                                      QStringLiteral("PRAGMA synchronous=NORMAL"),
                                      QStringLiteral("PRAGMA wal_autocheckpoint=8192")};
    return settings;
}

std::map<QString, std::unique_ptr<HiDBManager>> &HiDBManager::_storageMap()
{
    // Never destroyed: the connections stay open to the end of the run, and Qt's own list of
    // connections is gone before static objects would be torn down.
    static auto *map = new std::map<QString, std::unique_ptr<HiDBManager>>();
    return *map;
}

Result<HiDBManager *> HiDBManager::instance(const QString &dbName)
{
    const QString fileName = dbName.endsWith(QLatin1String(".db")) ? dbName : dbName + QStringLiteral(".db");
    auto &managers = _storageMap();
    const auto found = managers.find(fileName);
    if (found != managers.end())
        return Result<HiDBManager *>::ok(found->second.get());

    std::unique_ptr<HiDBManager> manager(new HiDBManager(fileName));
    const Result<void> opened = manager->_init();
    if (!opened) {
        logger.i(QStringLiteral(u"数据库初始化失败: ") + LogText::outside(opened.error()));
        return Result<HiDBManager *>::fail(opened.error());
    }
    HiDBManager *raw = manager.get();
    managers.emplace(fileName, std::move(manager));
    return Result<HiDBManager *>::ok(raw);
}

HiDBManager::HiDBManager(QString dbName)
    : m_dbName(std::move(dbName))
{
}

HiDBManager::~HiDBManager()
{
    const QString connection = _db.connectionName();
    _db.close();
    _db = QSqlDatabase();
    if (!connection.isEmpty())
        QSqlDatabase::removeDatabase(connection);
}

Result<void> HiDBManager::_init()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return Result<void>::fail(QStringLiteral("no application data folder"));
    if (!QDir().mkpath(folder))
        return Result<void>::fail(QStringLiteral("cannot create the folder %1").arg(LogText::path(folder)));
    m_path = QDir(folder).filePath(m_dbName);
    // The profile remembers the files it made: one gone is said before an empty one replaces it.
    HiCache &cache = HiCache::getInstance();
    const QStringList made = cache.get<QStringList>(PrefKeys::madeDatabasesKey).value_or(QStringList());
    if (made.contains(m_dbName) && !QFileInfo::exists(m_path))
        OperatorAlerts::instance().raiseOnce(QStringLiteral("database gone ") + m_dbName,
                                             Translator::instance().translate(QStringLiteral(u"数据库文件不见了"),
                                                                              {{QStringLiteral("path"), m_path}}));

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return Result<void>::fail(QStringLiteral("the SQLite driver is not available"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_dbName);
    db.setDatabaseName(m_path);
    if (!db.open()) {
        const QString error = QStringLiteral("cannot open %1: %2").arg(LogText::path(m_path), db.lastError().text());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_dbName);
        return Result<void>::fail(error);
    }
    _db = db;

    // SQLite opens lazily; the first statements show whether the file really is a database.
    const Result<QVariant> version = pragma(_db, QStringLiteral("PRAGMA user_version"));
    if (!version)
        return Result<void>::fail(QStringLiteral("%1: %2").arg(LogText::path(m_path), version.error()));
    for (const QString &setting : journalSettings()) {
        if (const Result<QVariant> set = pragma(_db, setting); !set)
            return Result<void>::fail(QStringLiteral("%1: %2").arg(LogText::path(m_path), set.error()));
    }

    // A failed write is the store's to report; the file itself is open.
    if (!made.contains(m_dbName))
        static_cast<void>(cache.setStringList(PrefKeys::madeDatabasesKey, made + QStringList{m_dbName}));

    logger.i(QStringLiteral(u"当前操作系统: [") + operatingSystem()
             + QStringLiteral(u"] 数据库初始化完毕: db var ") + version.value().toString()
             + QStringLiteral(" path = ") + LogText::path(m_path));
    return Result<void>::ok();
}

const QString &HiDBManager::dbName() const
{
    return m_dbName;
}

const QString &HiDBManager::path() const
{
    return m_path;
}

QSqlDatabase HiDBManager::database() const
{
    return _db;
}
