#include "SecretProtector.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/ProtectedValueSource.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#else
#include <sodium.h>
#endif

namespace {

const QString kPrefix = ProtectedValueSource::prefix();

Result<QString> failed(const QString &error)
{
    logger.i(QStringLiteral("password protection: ") + LogText::outside(error));
    return Result<QString>::fail(error);
}

// A text shaped as a protected value (letters, a version number, a colon, then Base64) under
// another mark than the current one: a value of another version or one whose mark is damaged.
// It is no older plain password and must never be used as one.
bool hasSealedShape(const QString &stored)
{
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]+[0-9]+:[A-Za-z0-9+/]+={0,2}")));
    return shape.match(stored).hasMatch();
}

// A value without the current prefix: an older plain one, unchanged, unless it only looks
// like one.
Result<QString> readUnprefixed(const QString &stored)
{
    if (hasSealedShape(stored))
        return failed(QStringLiteral("a protected value carries an unknown mark"));
    return Result<QString>::ok(stored);
}

Result<QByteArray> decodePayload(const QString &stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Result<QByteArray>::fail(QStringLiteral("a protected value is damaged"));
    return Result<QByteArray>::ok(*decoded);
}

#ifndef Q_OS_WIN

// The message sealed in `sealed` under `key`; nothing when it was not sealed under that key
// (or is damaged).
std::optional<QByteArray> openSealed(const QByteArray &sealed, const QByteArray &key)
{
    if (sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const qsizetype boxSize = sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray message(boxSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(boxSize), nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        return std::nullopt;
    return message;
}

bool opensStoredValue(const QString &stored, const QByteArray &key)
{
    const Result<QByteArray> payload = decodePayload(stored);
    if (!payload)
        return false;
    std::optional<QByteArray> message = openSealed(payload.value(), key);
    if (message)
        sodium_memzero(message->data(), size_t(message->size()));
    return message.has_value();
}

// The key. Kept for the rest of the run once it is known to be the right one: made here, or
// read from the file and found to open the protected values stored. A key in the file that
// opens none of them is another one (a file copied over it) and is never kept, so the right
// one is read again once it is back.
class KeyStore
{
public:
    // The key to protect a new value with. A key is made only while no protected value
    // exists, and a key that opens none of the stored values is refused: either would make
    // the values unreadable for good, the new ones once the right key is back.
    Result<QByteArray> keyToProtect()
    {
        std::lock_guard lock(m_mutex);
        if (!m_key.isEmpty())
            return Result<QByteArray>::ok(m_key);
        if (sodium_init() < 0)
            return Result<QByteArray>::fail(QStringLiteral("the crypto library cannot start"));
        const QString path = SecretProtector::keyFilePath();
        if (!QFile::exists(path)) {
            if (m_valuesExist || ProtectedValueSource::anyHolds())
                return missing(path);
            Result<QByteArray> created = create(path);
            if (created)
                m_key = created.value();
            return created;
        }
        Result<QByteArray> loaded = read(path);
        if (!loaded)
            return loaded;
        // A store that could not be read may hold values under another key: it counts as
        // not opened, so only a stored value that opens proves the key right.
        const ProtectedValueSource::Held stored = ProtectedValueSource::allHeld();
        if ((stored.partlyUnread || !stored.values.isEmpty())
            && std::none_of(stored.values.cbegin(), stored.values.cend(), [&](const QString &value) {
                   return opensStoredValue(value, loaded.value());
               }))
            return Result<QByteArray>::fail(
                stored.values.isEmpty()
                    ? QStringLiteral("the key file %1 cannot be checked: stored passwords cannot be read").arg(path)
                    : QStringLiteral("the key file %1 does not open the protected passwords already stored").arg(path));
        m_key = loaded.value();
        return loaded;
    }

    // The message sealed in `sealed`, opened with the key.
    Result<QByteArray> open(const QByteArray &sealed)
    {
        std::lock_guard lock(m_mutex);
        m_valuesExist = true;
        if (sodium_init() < 0)
            return Result<QByteArray>::fail(QStringLiteral("the crypto library cannot start"));
        QByteArray key = m_key;
        if (key.isEmpty()) {
            const QString path = SecretProtector::keyFilePath();
            if (!QFile::exists(path))
                return missing(path);
            const Result<QByteArray> loaded = read(path);
            if (!loaded)
                return loaded;
            key = loaded.value();
        }
        std::optional<QByteArray> message = openSealed(sealed, key);
        if (!message)
            return Result<QByteArray>::fail(QStringLiteral("a protected value is damaged or was made under another key"));
        m_key = key;
        return Result<QByteArray>::ok(std::move(*message));
    }

private:
    static Result<QByteArray> missing(const QString &path)
    {
        return Result<QByteArray>::fail(
            QStringLiteral("the key file %1 is missing while protected passwords are stored").arg(path));
    }

    static Result<QByteArray> read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Result<QByteArray>::fail(QStringLiteral("the key file %1 cannot be read").arg(path));
        const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
        // A damaged key file is left alone: replacing it would lose every stored password.
        if (key.size() != crypto_secretbox_KEYBYTES)
            return Result<QByteArray>::fail(QStringLiteral("the key file %1 is damaged").arg(path));
        return Result<QByteArray>::ok(key);
    }

    static Result<QByteArray> create(const QString &path)
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return Result<QByteArray>::fail(QStringLiteral("the folder of %1 cannot be made").arg(path));
        QByteArray key(crypto_secretbox_KEYBYTES, '\0');
        randombytes_buf(key.data(), size_t(key.size()));
        QFile file(path);
        // Made with the owner's rights only, so the key is never readable by others.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // Another copy of the program may have made it meanwhile: use that one, never remove it.
            if (QFile::exists(path))
                return read(path);
            return Result<QByteArray>::fail(QStringLiteral("the key file %1 cannot be written").arg(path));
        }
        if (file.write(key) != key.size() || !file.flush()) {
            file.close();
            QFile::remove(path);
            return Result<QByteArray>::fail(QStringLiteral("the key file %1 cannot be written").arg(path));
        }
        return Result<QByteArray>::ok(key);
    }

    std::mutex m_mutex;
    QByteArray m_key;
    bool m_valuesExist = false;
};

KeyStore &keyStore()
{
    static KeyStore store;
    return store;
}

#endif

} // namespace

QString SecretProtector::keyFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("secret.key"));
}

bool SecretProtector::isProtected(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

bool SecretProtector::containsProtected(const QString &text)
{
    return ProtectedValueSource::containsProtected(text);
}

#ifdef Q_OS_WIN

Result<QString> SecretProtector::protect(const QString &plain)
{
    QByteArray bytes = plain.toUtf8();
    DATA_BLOB in{DWORD(bytes.size()), reinterpret_cast<BYTE *>(bytes.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return failed(QStringLiteral("the system cannot protect a value"));
    const QByteArray sealed(reinterpret_cast<const char *>(out.pbData), qsizetype(out.cbData));
    LocalFree(out.pbData);
    return Result<QString>::ok(kPrefix + QString::fromLatin1(sealed.toBase64()));
}

Result<QString> SecretProtector::unprotect(const QString &stored)
{
    if (!isProtected(stored))
        return readUnprefixed(stored);
    Result<QByteArray> payload = decodePayload(stored);
    if (!payload)
        return failed(payload.error());
    QByteArray sealed = payload.value();
    DATA_BLOB in{DWORD(sealed.size()), reinterpret_cast<BYTE *>(sealed.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return failed(QStringLiteral("a protected value is damaged or belongs to another user"));
    const QString plain = QString::fromUtf8(reinterpret_cast<const char *>(out.pbData), qsizetype(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return Result<QString>::ok(plain);
}

#else

Result<QString> SecretProtector::protect(const QString &plain)
{
    const Result<QByteArray> key = keyStore().keyToProtect();
    if (!key)
        return failed(key.error());
    const QByteArray message = plain.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.value().constData()));
    return Result<QString>::ok(kPrefix + QString::fromLatin1(sealed.toBase64()));
}

Result<QString> SecretProtector::unprotect(const QString &stored)
{
    if (!isProtected(stored))
        return readUnprefixed(stored);
    const Result<QByteArray> payload = decodePayload(stored);
    if (!payload)
        return failed(payload.error());
    Result<QByteArray> message = keyStore().open(payload.value());
    if (!message)
        return failed(message.error());
    QByteArray bytes = std::move(message).value();
    const QString plain = QString::fromUtf8(bytes);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return Result<QString>::ok(plain);
}

#endif
