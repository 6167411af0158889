/*
 * Derives the SQL for one table, and the conversion between its rows and records, from the machine
 * record's field table. The create, select and insert texts and the bound values all walk
 * columnOrder(), so the nth placeholder receives the nth column's value. Reading goes by name
 * instead: a RowReader is made from a query's columns, then turns its rows into records one at a
 * time.
 */
#include "core/model/MachineLogTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

using Field = MachineLogModel::Field;

QString MachineLogTable::tableName()
{
    return QStringLiteral("tb_machine_log");
}

const QList<const Field *> &MachineLogTable::columnOrder()
{
    // Built once, on first use. The entries point into the list that fields() returns, so the loop
    // takes each field by reference; the address of a copy would dangle.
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
        // These names must exist in the field table: field() gives null for an unknown one, and
        // the loops over this list dereference its entries unchecked.
        for (const QString &name : last)
            columns.append(MachineLogModel::field(name));
        return columns;
    }();
    return order;
}

QString MachineLogTable::quoted(const QString &column)
{
    QString escaped = column;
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
    for (const Field *field : columnOrder()) {
        QString type;
        // Tested before the kind, because id is an Integer field too and would otherwise become a
        // plain INTEGER column.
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
    // TEXT fits because the migration columns are all Text fields. SQLite rejects adding a column
    // that already exists, so compare with the result of tableInfoStatement() first.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(tableName(), quoted(column));
}

QStringList MachineLogTable::createIndexStatements()
{
    return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS tb_machine_log_dna_idx ON %1 (%2)")
                .arg(tableName(), quoted(QStringLiteral("dna"))),
            QStringLiteral("CREATE INDEX IF NOT EXISTS tb_machine_log_ip_idx ON %1 (%2)")
                .arg(tableName(), quoted(QStringLiteral("ip")))};
}

// A clash with the unique dna index deletes the old row and inserts a new one, so a record whose
// id is empty comes back under a fresh id.
QString MachineLogTable::insertOrReplaceStatement()
{
    QStringList placeholders;
    for (qsizetype i = 0; i < columnOrder().size(); ++i)
        placeholders.append(QStringLiteral("?"));
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(tableName(), columnList(), placeholders.join(QLatin1String(", ")));
}

QVariantList MachineLogTable::bindValues(const MachineLogModel &record)
{
    QVariantList values;
    values.reserve(columnOrder().size());
    for (const Field *field : columnOrder()) {
        if (field->text == &MachineLogModel::dna && record.dna.value_or(QString()).isEmpty())
            values.append(QVariant(QMetaType::fromType<QString>()));
        else
            values.append(record.value(*field));
    }
    return values;
}

MachineLogTable::RowReader::RowReader(const QSqlRecord &columns)
{
    const QList<Field> &fields = MachineLogModel::fields();
    m_indexes.reserve(fields.size());
    // Indexes follow the order of fields(), not columnOrder(), because read() walks both lists in
    // step.
    for (const Field &field : fields)
        m_indexes.append(columns.indexOf(field.name));
}

Result<MachineLogModel> MachineLogTable::RowReader::read(const QSqlQuery &query) const
{
    MachineLogModel record;
    const QList<Field> &fields = MachineLogModel::fields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int index = m_indexes[i];
        if (index < 0)
            continue;
        const QVariant value = query.value(index);
        // The first bad value drops the whole record: "abc" in updateAt gives
        // "tb_machine_log.updateAt: expected a whole number, got abc".
        if (!record.setValue(fields[i], value))
            return Result<MachineLogModel>::fail(QStringLiteral("%1.%2: expected a whole number, got %3")
                                                     .arg(tableName(), fields[i].name, value.toString()));
    }
    return Result<MachineLogModel>::ok(std::move(record));
}
