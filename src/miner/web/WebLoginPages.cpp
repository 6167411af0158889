/*
 * Writes login pages to temporary files and keeps the path of each until the file is deleted. A
 * page can go in three ways: by its own timer, by removeAll when the application quits, or by the
 * destructor. All three work on m_paths, so whichever comes first takes the path out and the later
 * ones find nothing to do.
 */
#include "WebLoginPages.h"

#include "core/util/ProfileMark.h"
#include "core/util/Timeouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString WebLoginPages::fileNamePattern()
{
    return QStringLiteral("varnel_tarsio_miner_Z48_") + ProfileMark::current() + QStringLiteral("_XXXXXX.html");
}

WebLoginPages::WebLoginPages(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &WebLoginPages::removeAll);
}

WebLoginPages::~WebLoginPages()
{
    removeAll();
}

Result<QString> WebLoginPages::write(const QString &html)
{
    // A fresh name each time: a file of a fixed name in a shared folder could be another
    // user's, or a link planted there.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(fileNamePattern()));
    // Otherwise the file would vanish when this function returns, before a browser could open it.
    file.setAutoRemove(false);
    if (!file.open())
        return Result<QString>::fail(file.errorString());
    // Read after open, because only opening replaces the X characters with the final name.
    const QString path = file.fileName();
    const QByteArray bytes = html.toUtf8();
    // The permissions are narrowed before the first byte is written, and a failure there stops the
    // chain, so the password is not written.
    const bool written = file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && file.write(bytes) == bytes.size() && file.flush();
    // Taken before close, which resets the error text.
    const QString error = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(path);
        return Result<QString>::fail(error);
    }
    m_paths.append(path);
    // With this object as the timer's context, the call is dropped if the object is destroyed
    // first. The path is captured by value because the local one is gone by then.
    QTimer::singleShot(Timeouts::current().webLoginPageLifetimeMs, this, [this, path] { remove(path); });
    return Result<QString>::ok(path);
}

void WebLoginPages::removeAll()
{
    for (const QString &path : std::as_const(m_paths))
        QFile::remove(path);
    m_paths.clear();
}

void WebLoginPages::remove(const QString &path)
{
    // False when removeAll has already taken the path, and then the file is not touched again.
    if (m_paths.removeOne(path))
        QFile::remove(path);
}

int WebLoginPages::removeLeftovers()
{
    // The page name of any run of this profile.
    QString pattern = fileNamePattern();
    pattern.replace(QStringLiteral("XXXXXX"), QStringLiteral("*"));
    const QDir folder(QDir::tempPath());
    int removed = 0;
    const QFileInfoList pages = folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &page : pages) {
#ifdef Q_OS_UNIX
        // Another user's file in a shared folder is theirs to keep.
        if (page.ownerId() != ::geteuid())
            continue;
#endif
        // Counts only files that were really deleted.
        if (QFile::remove(page.filePath()))
            ++removed;
    }
    return removed;
}
