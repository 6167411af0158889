#pragma once

#include "core/model/PoolModel.h"

#include <QString>

// A pool preset as an operator saves one: its id made from the name, three pool addresses on
// loopback (nothing connects to them: the miners only store them).
inline PoolModel poolPreset(const QString &name, const QString &worker, const QString &password)
{
    PoolModel pool;
    pool.id = QStringLiteral("id-") + name;
    pool.name = name;
    pool.worker = worker;
    pool.pool1 = QStringLiteral("stratum+tcp://127.0.0.1:3331");
    pool.pool2 = QStringLiteral("stratum+tcp://127.0.0.1:3332");
    pool.pool3 = QStringLiteral("stratum+tcp://127.0.0.1:3333");
    pool.password = password;
    return pool;
}
