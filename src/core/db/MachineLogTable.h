#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/model/MachineLogModel.h"
#include "core/util/Result.h"

class SqliteStatement;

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
    // The unique index on dna, the index on ip, and the index the pages and the farm's count
    // are read from: the farm, the alarm-first key and the id, in page order.
    static QStringList createIndexStatements();

    // The sort key of every page: rows with an alarm string come first.
    static QString alarmFirstKey();

    enum class PageFilter {
        None,      // every row of the farm
        Contains,  // the address matches a LIKE pattern (of containsPattern)
        // The address holds the text as it is: the same rows as Contains for a text
        // without ASCII letters, whose case LIKE would fold, and quicker to test.
        ContainsExactly,
        Addresses, // the address is one of a list
    };
    // One page of a farm's rows, alarmed rows first, then by id. Bound in order: for
    // Contains the pattern, for ContainsExactly the text, then the farm; otherwise the farm,
    // then for Addresses each address; last the page size and the rows to skip.
    static QString pageStatement(PageFilter filter, qsizetype addressCount = 0);
    // The farm's rows in the opposite order, walked from the end of the same index: the
    // farm, the rows to take, the rows to skip from the end.
    static QString reversePageStatement();
    // The LIKE pattern (with ESCAPE '\') of addresses containing the text, whose "%", "_"
    // and "\" stand for themselves.
    static QString containsPattern(const QString &text);
    // True when the text holds an ASCII letter, whose case a LIKE match folds.
    static bool hasAsciiLetter(const QString &text);

    // INSERT OR REPLACE of every column, with one positional placeholder per column.
    static QString insertOrReplaceStatement();
    // Binds the record to insertOrReplaceStatement(), in column order; the record must stay
    // unchanged until the statement has run. A dna that is absent, empty, the text "null"
    // (what an Antminer reply without a serial number gives) or made only of zeros (what the
    // maker's small units report) is bound as NULL, so miners without one never replace one
    // another, also when a record read back from an older table carries such a text.
    static void bindRow(SqliteStatement &insert, const MachineLogModel &record);

    // Reads records from the rows of one query. The columns are looked up once per query,
    // not once per row: a page of 2 000 rows would otherwise cost 118 name searches a row.
    class RowReader
    {
    public:
        explicit RowReader(const SqliteStatement &query);
        // The query's current row into an empty record; columns the result lacks leave their
        // fields empty. Fails on a non-number in an integer column. Filled in place: a record
        // of 118 fields costs as much to move as to read.
        Result<void> read(const SqliteStatement &query, MachineLogModel &record) const;

    private:
        QList<int> m_indexes; // per field, its column in the result or -1
    };
};
