/*
 * Turns machine records into SQL and rows back into records, without running anything itself. The
 * create statement, the insert's column list and bindRow all walk columnOrder(), so a value's
 * position always agrees with its column. Reading goes by column name instead, because a table
 * that had columns added later can hold them in another order. The page statements and the page
 * index share alarmFirstKey(), which is what lets SQLite read a page in index order. On an older
 * table the missing columns must be added before the indexes are created, since that key uses
 * execType.
 */
#include "core/db/MachineLogTable.h"

#include <algorithm>

#include "core/db/SqliteStatement.h"

using Field = MachineLogModel::Field;

namespace {

// An Antminer reply without a serial number gives the text "null", and the maker's small
// units all report a DNA of zeros: neither tells one miner from another.
bool hasIdentity(const MachineLogModel &record)
{
    // An absent DNA becomes an empty text here, so both count as no identity. "0000" has none
    // either, while "00A0" has one because a single character other than zero is enough.
    const QString dna = record.dna.value_or(QString());
    if (dna.isEmpty() || dna == QLatin1String("null"))
        return false;
    return std::any_of(dna.cbegin(), dna.cend(), [](QChar c) { return c != u'0'; });
}

} // namespace

QString MachineLogTable::tableName()
{
    return QStringLiteral("tb_machine_log");
}

const QList<const Field *> &MachineLogTable::columnOrder()
{
    // Built on the first call and kept for the life of the program. It holds pointers into the
    // model's field table, so that table must stay in place and unchanged.
    static const QList<const Field *> order = [] {
        const QStringList last{QStringLiteral("worker"),
                               QStringLiteral("cpu"),
                               QStringLiteral("worklevel"),
                               QStringLiteral("machineType")};
        QList<const Field *> columns;
        for (const Field &field : MachineLogModel::fields()) {
            if (!last.contains(field.name))
                columns.append(&field);
        }
        // Appended in the order of the list above, not in the order the model declares them.
        for (const QString &name : last)
            columns.append(MachineLogModel::field(name));
        return columns;
    }();
    return order;
}

QString MachineLogTable::quoted(const QString &column)
{
    QString escaped = column;
    // A quote inside the name is doubled, so a"b becomes "a""b" and can't end the identifier
    // early.
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString MachineLogTable::columnList()
{
    QStringList names;
    for (const Field *field : columnOrder())
        names.append(quoted(field->name));
    return names.join(QLatin1String(", "));
}

QString MachineLogTable::createTableStatement()
{
    QStringList columns;
    // The id is tested before the kind because it needs the whole key clause. AUTOINCREMENT also
    // keeps SQLite from giving a deleted row's id to a new one.
    for (const Field *field : columnOrder()) {
        QString type;
        if (field->name == QLatin1String("id"))
            type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        else if (field->kind == Field::Kind::Integer)
            type = QStringLiteral("INTEGER");
        else
            type = QStringLiteral("TEXT");
        columns.append(quoted(field->name) + QLatin1Char(' ') + type);
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(tableName(), columns.join(QLatin1String(", ")));
}

QStringList MachineLogTable::migrationColumns()
{
    return {QStringLiteral("worker"),
            QStringLiteral("execType"),
            QStringLiteral("cpu"),
            QStringLiteral("worklevel"),
            QStringLiteral("machineType")};
}

QString MachineLogTable::tableInfoStatement()
{
    return QStringLiteral("PRAGMA table_info(%1)").arg(tableName());
}

QString MachineLogTable::addColumnStatement(const QString &column)
{
    // The type is fixed to TEXT, which suits the columns of migrationColumns(). An integer field
    // added to that list would need its own type here.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(tableName(), quoted(column));
}

QStringList MachineLogTable::createIndexStatements()
{
    // SQLite counts NULLs as different from each other in a unique index, so many rows without a
    // DNA can stand side by side. bindRow relies on this.
    return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS tb_machine_log_dna_idx ON %1 (%2)")
                .arg(tableName(), quoted(QStringLiteral("dna"))),
            QStringLiteral("CREATE INDEX IF NOT EXISTS tb_machine_log_ip_idx ON %1 (%2)")
                .arg(tableName(), quoted(QStringLiteral("ip"))),
            QStringLiteral("CREATE INDEX IF NOT EXISTS tb_machine_log_page_idx ON %1 (placeId, (%2), id)")
                .arg(tableName(), alarmFirstKey())};
}

QString MachineLogTable::alarmFirstKey()
{
    // NULL and the empty text both give 1, any other text gives 0, so ascending order puts alarmed
    // rows first. SQLite uses an index on an expression only when the query repeats that
    // expression, so a change here leaves an already created page index unused: IF NOT EXISTS
    // keeps the old one.
    return QStringLiteral("CASE WHEN execType IS NOT NULL AND execType <> '' THEN 0 ELSE 1 END");
}

QString MachineLogTable::pageStatement(PageFilter filter, qsizetype addressCount)
{
    // The id breaks ties among rows with the same key; without it a row could show up on two pages
    // or on none.
    const QString order = QStringLiteral(" ORDER BY %1, id ASC LIMIT ? OFFSET ?").arg(alarmFirstKey());
    switch (filter) {
    case PageFilter::None:
        return QStringLiteral("SELECT * FROM %1 WHERE placeId = ?").arg(tableName()) + order;
    case PageFilter::Contains:
    // CROSS JOIN keeps SQLite from swapping the two sides, so the address search stays the outer
    // loop. INDEXED BY makes the statement fail when the index is missing. The id needs its "t."
    // prefix because both sides have one; execType exists only in t.
    case PageFilter::ContainsExactly:
        // The address test runs over the address index, far smaller than the rows, and only
        // the rows it finds are read.
        return QStringLiteral("SELECT t.* FROM (SELECT id FROM %1 INDEXED BY tb_machine_log_ip_idx WHERE %2) AS found "
                              "CROSS JOIN %1 AS t ON t.id = found.id WHERE t.placeId = ?")
                   .arg(tableName(), filter == PageFilter::Contains ? QStringLiteral("ip LIKE ? ESCAPE '\\'")
                                                                    : QStringLiteral("instr(ip, ?) > 0"))
               + QStringLiteral(" ORDER BY %1, t.id ASC LIMIT ? OFFSET ?").arg(alarmFirstKey());
    case PageFilter::Addresses:
        break;
    }
    // Three addresses give "?, ?, ?". With a count of 0 the list is empty, which SQLite accepts
    // and which matches no row.
    QStringList marks;
    for (qsizetype i = 0; i < addressCount; ++i)
        marks.append(QStringLiteral("?"));
    // A few addresses: looked up one by one in the address index, then sorted.
    return QStringLiteral("SELECT * FROM %1 INDEXED BY tb_machine_log_ip_idx WHERE placeId = ? AND ip IN (%2)")
               .arg(tableName(), marks.join(QLatin1String(", ")))
           + order;
}

QString MachineLogTable::reversePageStatement()
{
    // Both keys are reversed together, so this is the exact mirror of the forward order and the
    // caller has to turn the rows round again. In a farm of 95 rows, forward rows 61 to 80 are the
    // ones with LIMIT 20 OFFSET 15 here.
    return QStringLiteral("SELECT * FROM %1 WHERE placeId = ? ORDER BY %2 DESC, id DESC LIMIT ? OFFSET ?")
        .arg(tableName(), alarmFirstKey());
}

QString MachineLogTable::containsPattern(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern.append(QLatin1Char('%'));
    for (const QChar c : text) {
        // The backslash is escaped too, as it is the escape character itself. The text 10_1
        // becomes %10\_1%.
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern.append(QLatin1Char('\\'));
        pattern.append(c);
    }
    pattern.append(QLatin1Char('%'));
    return pattern;
}

QString MachineLogTable::insertOrReplaceStatement()
{
    QStringList placeholders;
    for (qsizetype i = 0; i < columnOrder().size(); ++i)
        placeholders.append(QStringLiteral("?"));
    // REPLACE removes every row that collides on the id or on the DNA, so one record can take the
    // place of two rows when each matches a different one.
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(tableName(), columnList(), placeholders.join(QLatin1String(", ")));
}

bool MachineLogTable::hasAsciiLetter(const QString &text)
{
    // Letters outside ASCII don't count, because SQLite's LIKE compares those by exact case unless
    // told otherwise.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

void MachineLogTable::bindRow(SqliteStatement &insert, const MachineLogModel &record)
{
    const QList<const Field *> &columns = columnOrder();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Field &field = *columns[i];
        const int index = int(i);
        // The DNA is recognised by its member pointer, not by its column name. Binding it as NULL
        // changes only the stored row; the record keeps its text.
        if (field.kind == Field::Kind::Integer)
            insert.bindInteger(index, record.*field.integer);
        else if (field.text == &MachineLogModel::dna && !hasIdentity(record))
            insert.bindNull(index);
        else
            insert.bindText(index, record.*field.text);
    }
}

MachineLogTable::RowReader::RowReader(const SqliteStatement &query)
{
    const QList<Field> &fields = MachineLogModel::fields();
    QStringList columns;
    for (int column = 0; column < query.columnCount(); ++column)
        columns.append(query.columnName(column));
    // Names match as SQL names do, whatever their case.
    m_indexes.reserve(fields.size());
    // One index is added per field, in field order, which read() depends on. When two result
    // columns share a name, the first one counts.
    for (const Field &field : fields) {
        const auto found = std::find_if(columns.cbegin(), columns.cend(), [&field](const QString &column) {
            return column.compare(field.name, Qt::CaseInsensitive) == 0;
        });
        m_indexes.append(found == columns.cend() ? -1 : int(found - columns.cbegin()));
    }
}

Result<void> MachineLogTable::RowReader::read(const SqliteStatement &query, MachineLogModel &record) const
{
    using Type = SqliteStatement::Type;
    const QList<Field> &fields = MachineLogModel::fields();
    // A NULL leaves the field as it was, so a record used before would keep old values. After a
    // failure the fields before the bad one are already filled.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int column = m_indexes[i];
        if (column < 0)
            continue;
        const Field &field = fields[i];
        const Type type = query.type(column);
        if (field.kind == Field::Kind::Text) {
            if (type != Type::Null)
                record.*field.text = query.text(column);
        } else if (type == Type::Integer) {
            record.*field.integer = query.integer(column);
        } else if (type != Type::Null) {
            // A text or a fraction such as 1.5 ends up here. The three parts go into one arg call,
            // so a "%1" inside the stored text is not taken for a place to fill.
            return Result<void>::fail(QStringLiteral("%1.%2: expected a whole number, got %3")
                                          .arg(tableName(), field.name, query.text(column)));
        }
    }
    return Result<void>::ok();
}
