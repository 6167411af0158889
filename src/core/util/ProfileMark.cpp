/*
 * Hashes a data folder's absolute path with SHA-256 and keeps the first 24 hex digits, so one
 * folder gives one mark in every run.
 */
#include "ProfileMark.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace ProfileMark {

QString of(const QString &dataFolder)
{
    const QByteArray folder = QDir(dataFolder).absolutePath().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

QString current()
{
    return of(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace ProfileMark
