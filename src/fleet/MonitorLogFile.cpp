/*
 * Builds the folder, name and text of one capture and appends it to the miner's file of that day.
 * The first three methods only put strings together; append() does the disk work and returns
 * failures as a Result with the path in the text.
 */
#include "MonitorLogFile.h"

#include "fleet/SafeFileName.h"

#include <QDir>
#include <QFile>

namespace {

const QString kRule = QString(59, QLatin1Char('='));

} // namespace

QString MonitorLogFile::folder(const QString &workingFolder, const QDate &day)
{
    return workingFolder + QStringLiteral("/Documents/machine_logs/") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString MonitorLogFile::fileName(const QString &prefix, const QString &ip, const QString &dna, const QString &type)
{
    return SafeFileName::join({prefix, ip, dna, type}, QStringLiteral(".txt"));
}

QString MonitorLogFile::block(const QDateTime &time, const QString &reply)
{
    return kRule + QLatin1Char(' ') + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + kRule
        + QStringLiteral("\n\n") + (reply.isEmpty() ? QStringLiteral("null") : reply);
}

Result<MonitorLogFile::Written> MonitorLogFile::append(const QString &folder, const QString &fileName,
                                                       const QString &block)
{
    Written written;
    QDir dir(folder);
    if (!dir.exists()) {
        // mkpath(".") makes the folder itself along with any missing parents.
        if (!dir.mkpath(QStringLiteral(".")))
            return Result<Written>::fail(QStringLiteral("cannot create the folder ") + folder);
        written.folderCreated = true;
    }
    written.path = dir.filePath(fileName);
    QFile file(written.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return Result<Written>::fail(written.path + QStringLiteral(": ") + file.errorString());
    // The separator goes in front of a block only when the file has content, so a new file starts
    // with the rule.
    const QByteArray bytes = (file.size() > 0 ? QStringLiteral("\n\n") + block : block).toUtf8();
    // The write may only fill a buffer; the flush brings out an error such as a full disk.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Result<Written>::fail(written.path + QStringLiteral(": ") + file.errorString());
    return Result<Written>::ok(written);
}
