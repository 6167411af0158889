#include "HiCache.h"

#include "core/cache/Preferences.h"
#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/util/ProtectedValueSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QTimer>
#include <QVariant>

namespace {

std::unique_ptr<HiCache> &programInstance()
{
    static std::unique_ptr<HiCache> instance;
    return instance;
}

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return QStringLiteral("no error");
    case QSettings::AccessError:
        return QStringLiteral("access error");
    case QSettings::FormatError:
        return QStringLiteral("format error");
    }
    return QStringLiteral("unknown error");
}

// QSettings reports every failed write as an access error. The system's own reason is what
// opening the file itself for writing meets (a read-only file: permission denied), else what
// a write of as many bytes beside it meets (no space left on the device, a read-only file
// system); none when both succeed.
QString systemReason(const QString &fileName, qint64 bytes)
{
    QFile file(fileName);
    // Opened to append nothing: the file stays as it is.
    if (file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    file.close();
    QTemporaryFile probe(QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray filler(bytes, ' ');
    if (probe.write(filler) != filler.size() || !probe.flush())
        return probe.errorString();
    return {};
}

} // namespace

HiCache::HiCache()
    : m_protectedValues(std::make_unique<ProtectedValueSource>([this] { return heldProtectedValues(); }))
{
}

HiCache::HiCache(QString fileName)
    : m_fileName(std::move(fileName))
    , m_protectedValues(std::make_unique<ProtectedValueSource>([this] { return heldProtectedValues(); }))
{
}

HiCache::~HiCache() = default;

Result<HiCache *> HiCache::preInit()
{
    std::unique_ptr<HiCache> &instance = programInstance();
    if (!instance)
        instance.reset(new HiCache());
    const Result<void> opened = instance->init();
    if (!opened)
        return Result<HiCache *>::fail(opened.error());
    return Result<HiCache *>::ok(instance.get());
}

HiCache &HiCache::getInstance()
{
    std::unique_ptr<HiCache> &instance = programInstance();
    if (!instance) {
        instance.reset(new HiCache());
        HiCache *created = instance.get();
        const auto open = [created] {
            if (const Result<void> opened = created->init(); !opened)
                OperatorAlerts::instance().raiseOnce(QStringLiteral("preferences"),
                                                     QStringLiteral(u"设置无法读取: ") + opened.error());
        };
        if (QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), open);
        else
            open();
    }
    return *instance;
}

std::unique_ptr<QSettings> HiCache::openSettings() const
{
    return m_fileName.isEmpty()
        ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                                      QCoreApplication::applicationName())
        : std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
}

Result<void> HiCache::init()
{
    if (m_prefs)
        return Result<void>::ok();
    auto prefs = openSettings();
    if (prefs->status() != QSettings::NoError) {
        const QString error = QStringLiteral("preferences %1 cannot be read: %2")
                                  .arg(prefs->fileName(), statusText(prefs->status()));
        logger.i(LogText::outside(error));
        return Result<void>::fail(error);
    }
    m_prefs = std::move(prefs);
    return Result<void>::ok();
}

bool HiCache::isOpen() const
{
    return m_prefs != nullptr;
}

QString HiCache::fileName() const
{
    return m_prefs ? m_prefs->fileName() : m_fileName;
}

Preferences &HiCache::preferences()
{
    if (!m_preferences)
        m_preferences.reset(new Preferences(*this));
    return *m_preferences;
}

ProtectedValueSource::Held HiCache::heldProtectedValues() const
{
    ProtectedValueSource::Held held;
    if (!m_prefs)
        return held;
    for (const QString &key : m_prefs->allKeys()) {
        // A value with a comma that lost its quotes reads as a list: each part is looked at.
        for (const QString &text : m_prefs->value(key).toStringList())
            held.values += ProtectedValueSource::protectedValuesIn(text);
    }
    return held;
}

bool HiCache::contains(const QString &key) const
{
    return m_prefs && m_prefs->contains(key);
}

void HiCache::typeError(const QString &key, const char *typeName) const
{
    logger.i(QStringLiteral("preference %1 does not hold a value of type %2")
                 .arg(key, QLatin1String(typeName)));
}

template<>
std::optional<QString> HiCache::get<QString>(const QString &key) const
{
    if (!m_prefs || !m_prefs->contains(key))
        return std::nullopt;
    const QVariant value = m_prefs->value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // A one-element list and a text are the same on disk.
    if (value.typeId() == QMetaType::QStringList && value.toStringList().size() == 1)
        return value.toStringList().constFirst();
    typeError(key, "text");
    return std::nullopt;
}

template<>
std::optional<int> HiCache::get<int>(const QString &key) const
{
    if (!m_prefs || !m_prefs->contains(key))
        return std::nullopt;
    const QVariant value = m_prefs->value(key);
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        if (ok)
            return number;
    }
    typeError(key, "integer");
    return std::nullopt;
}

template<>
std::optional<bool> HiCache::get<bool>(const QString &key) const
{
    if (!m_prefs || !m_prefs->contains(key))
        return std::nullopt;
    const QVariant value = m_prefs->value(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    typeError(key, "boolean");
    return std::nullopt;
}

template<>
std::optional<QStringList> HiCache::get<QStringList>(const QString &key) const
{
    if (!m_prefs || !m_prefs->contains(key))
        return std::nullopt;
    const QVariant value = m_prefs->value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return QStringList{value.toString()};
    // The INI file writes an empty list as an empty value of no type.
    if (!value.isValid())
        return QStringList{};
    typeError(key, "list of texts");
    return std::nullopt;
}

QString HiCache::rawText(const QString &key) const
{
    if (!m_prefs || !m_prefs->contains(key))
        return {};
    const QVariant value = m_prefs->value(key);
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
}

Result<void> HiCache::write(const QString &key, const std::optional<QVariant> &value)
{
    if (!m_prefs)
        return Result<void>::fail(QStringLiteral("preferences are not open"));
    // QSettings keeps its first error for good: after one, a fresh store judges this write
    // alone, so writes succeed again once the file can be written.
    if (m_prefs->status() != QSettings::NoError)
        m_prefs = openSettings();
    const bool had = m_prefs->contains(key);
    const QVariant before = m_prefs->value(key);
    if (value)
        m_prefs->setValue(key, *value);
    else
        m_prefs->remove(key);
    m_prefs->sync();
    if (m_prefs->status() == QSettings::NoError)
        return Result<void>::ok();
    // About what the file would have taken: its size, the new value and a block beside.
    const qint64 needed = QFileInfo(m_prefs->fileName()).size() + key.size() + (value ? value->toString().size() : 0) + 4096;
    const QString reason = systemReason(m_prefs->fileName(), needed);
    const QString error = QStringLiteral("preferences %1 cannot be written: %2")
                              .arg(m_prefs->fileName(), reason.isEmpty() ? statusText(m_prefs->status()) : reason);
    // Undone in memory too, so nothing reads as saved that is not.
    if (had)
        m_prefs->setValue(key, before);
    else
        m_prefs->remove(key);
    OperatorAlerts::instance().raiseOnce(
        QStringLiteral("preferences"),
        Translator::instance().translate(QStringLiteral(u"设置无法保存"), {{QStringLiteral("reason"), error}}));
    return Result<void>::fail(error);
}

// Numbers and flags are kept in memory as the text the file gives back on the next start,
// so a read answers the same before and after a restart.
Result<void> HiCache::setString(const QString &key, const QString &value)
{
    return write(key, QVariant(value));
}

Result<void> HiCache::setInt(const QString &key, int value)
{
    return write(key, QVariant(QString::number(value)));
}

Result<void> HiCache::setBool(const QString &key, bool value)
{
    return write(key, QVariant(value ? QStringLiteral("true") : QStringLiteral("false")));
}

Result<void> HiCache::setStringList(const QString &key, const QStringList &value)
{
    return write(key, QVariant(value));
}

Result<void> HiCache::remove(const QString &key)
{
    return write(key, std::nullopt);
}
