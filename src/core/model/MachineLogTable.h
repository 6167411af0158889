#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/model/MachineLogModel.h"
#include "core/util/Result.h"

class QSqlQuery;
class QSqlRecord;

// The table tb_machine_log, built from the machine record's field table: the statements
// that create and migrate it, the column list, and rows in both directions. The store runs
// the statements; every value goes in as a bound parameter.
class MachineLogTable
{
public:
    MachineLogTable() = delete;

    static QString tableName();
    // The fields in column order: declaration order with worker, cpu, worklevel and
    // machineType moved to the end.
    static const QList<const MachineLogModel::Field *> &columnOrder();
    // An identifier quoted for SQL ("when" is a keyword).
    static QString quoted(const QString &column);
    // The quoted column names joined by ", ", for select lists.
    static QString columnList();

    // CREATE TABLE IF NOT EXISTS with every column: id the autoincrement primary key,
    // updateAt and the three pool stratum flags INTEGER, the rest TEXT.
    static QString createTableStatement();
    // The columns an older table may lack, in the order they are added.
    static QStringList migrationColumns();
    // Reads the column list; each row's "name" is a column.
    static QString tableInfoStatement();
    static QString addColumnStatement(const QString &column);
    // The unique index on dna, then the index on ip.
    static QStringList createIndexStatements();

    // INSERT OR REPLACE of every column, with one positional placeholder per column.
    static QString insertOrReplaceStatement();
    // The values to bind to insertOrReplaceStatement(), in column order. An empty or
    // absent dna is bound as NULL, so miners without a DNA never replace one another.
    static QVariantList bindValues(const MachineLogModel &record);

    // Reads records from the rows of one query. The columns are looked up once per query,
    // not once per row: a page of 2 000 rows would otherwise cost 118 name searches a row.
    class RowReader
    {
    public:
        explicit RowReader(const QSqlRecord &columns);
        // The record of the query's current row; columns the result lacks leave their fields
        // empty. Fails on a non-number in an integer column.
        Result<MachineLogModel> read(const QSqlQuery &query) const;

    private:
        QList<int> m_indexes; // per field, its column in the result or -1
    };
};
