#pragma once

#include "core/log/Logger.h"

#include <QFile>
#include <QString>
#include <QTest>
#include <QUuid>

// The program's log file of a test (app.log in the test's working folder).
namespace AppLog {

inline QString text()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The log once every line written so far has reached the file.
inline QString settled()
{
    const QString marker = QUuid::createUuid().toString();
    logger.i(marker);
    QString log;
    if (!QTest::qWaitFor([&] { return (log = text()).contains(marker); }, 5000))
        qWarning("the log did not catch up");
    return log;
}

} // namespace AppLog
