/*
 * Describes the fields of a log record in one table and runs the other operations from it.
 * fields() is built from the DORVIK_MACHINE_LOG_FIELDS list; field(), jsonOrder() and printOrder()
 * hand out pointers into it, and the readers and writers reach a member through its entry's kind.
 * The tables are built on first use and not changed afterwards, which keeps those pointers valid.
 */
#include "core/model/MachineLogModel.h"

#include <QHash>

#include "core/log/TextCut.h"
#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

namespace {

// The type of the member pointer picks the overload, so kind and pointer cannot disagree. The
// other pointer is null, so kind has to be checked before either is followed.
MachineLogModel::Field makeField(const char *name, MachineLogModel::Text MachineLogModel::*member)
{
    return {QString::fromLatin1(name), MachineLogModel::Field::Kind::Text, member, nullptr};
}

MachineLogModel::Field makeField(const char *name, MachineLogModel::Integer MachineLogModel::*member)
{
    return {QString::fromLatin1(name), MachineLogModel::Field::Kind::Integer, nullptr, member};
}

// The declaration order with the named fields taken out and put back after `anchor`
// (or at the end when anchor is empty), in the order given.
QList<const MachineLogModel::Field *> moved(const QList<const MachineLogModel::Field *> &order,
                                            const QStringList &names, const QString &anchor)
{
    QList<const MachineLogModel::Field *> rest;
    QList<const MachineLogModel::Field *> taken;
    // Each name must be in the table, because field() gives null for an unknown one and the null
    // would end up in the order.
    for (const QString &name : names)
        taken.append(MachineLogModel::field(name));
    for (const MachineLogModel::Field *field : order) {
        if (!names.contains(field->name))
            rest.append(field);
    }
    // Stays at the end if the anchor is not in `rest`, which is also the case when the anchor is
    // itself one of the names taken out.
    qsizetype at = rest.size();
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i]->name == anchor)
            at = i + 1;
    }
    // Adding i keeps the given order: with a, b, c left, anchor b and names x, y, `at` is 2 and
    // the result is a, b, x, y, c.
    for (qsizetype i = 0; i < taken.size(); ++i)
        rest.insert(at + i, taken[i]);
    return rest;
}

QList<const MachineLogModel::Field *> declarationOrder()
{
    QList<const MachineLogModel::Field *> order;
    for (const MachineLogModel::Field &field : MachineLogModel::fields())
        order.append(&field);
    return order;
}

} // namespace

const QList<MachineLogModel::Field> &MachineLogModel::fields()
{
// `kind` is not used, as makeField takes it from the member's type. #name turns the member's name
// into the field name, so renaming a member also changes its JSON key.
#define DORVIK_MACHINE_LOG_FIELD_ENTRY(kind, name) makeField(#name, &MachineLogModel::name),
    static const QList<Field> table{DORVIK_MACHINE_LOG_FIELDS(DORVIK_MACHINE_LOG_FIELD_ENTRY)};
#undef DORVIK_MACHINE_LOG_FIELD_ENTRY
    return table;
}

const MachineLogModel::Field *MachineLogModel::field(QStringView name)
{
    static const QHash<QString, const Field *> byName = [] {
        QHash<QString, const Field *> index;
        for (const Field &field : fields())
            index.insert(field.name, &field);
        return index;
    }();
    // The match is case-sensitive, and an unknown name gives null.
    return byName.value(name.toString(), nullptr);
}

const QList<const MachineLogModel::Field *> &MachineLogModel::jsonOrder()
{
    static const QList<const Field *> order = [] {
        // The second move works on the result of the first, so both apply. toJson assigns members
        // in this order and ordered_json keeps it.
        const auto levelAfterStatus = moved(declarationOrder(),
                                            {QStringLiteral("worklevel"), QStringLiteral("machineType")},
                                            QStringLiteral("fanstatus"));
        return moved(levelAfterStatus, {QStringLiteral("worker")},
                     QStringLiteral("pool3StratumActive"));
    }();
    return order;
}

const QList<const MachineLogModel::Field *> &MachineLogModel::printOrder()
{
    static const QList<const Field *> order = [] {
        // Takes the declared fields up to and including workmode, then the eight named below. A
        // field declared after workmode is printed only if named there, and one declared before it
        // must not be named, or it would appear twice.
        QList<const Field *> printed;
        for (const Field &field : fields()) {
            printed.append(&field);
            if (field.name == QLatin1String("workmode"))
                break;
        }
        for (const char *name :
             {"cpu", "machineType", "updateAt", "type", "fanstatus", "execType", "worker", "worklevel"})
            printed.append(field(QString::fromLatin1(name)));
        return printed;
    }();
    return order;
}

QVariant MachineLogModel::value(const Field &field) const
{
    if (field.kind == Field::Kind::Text) {
        const Text &text = this->*field.text;
        // An absent field gives a null QVariant that still carries the field's type.
        return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
    }
    const Integer &integer = this->*field.integer;
    return integer ? QVariant(qlonglong(*integer)) : QVariant(QMetaType::fromType<qlonglong>());
}

bool MachineLogModel::setValue(const Field &field, const QVariant &value)
{
    if (field.kind == Field::Kind::Text) {
        // toString() converts other types too, so the number 5 is stored as "5" in a text field.
        this->*field.text = value.isNull() ? Text() : Text(value.toString());
        return true;
    }
    if (value.isNull()) {
        this->*field.integer = std::nullopt;
        return true;
    }
    // Integer fields are stricter than text fields: a double, a text such as "5" or an unsigned
    // 64-bit value returns false and leaves the field as it was.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        this->*field.integer = value.toLongLong();
        return true;
    default:
        return false;
    }
}

// Meant to run once per record: with its marker a cut text is again over maxTextChars, so a second
// run would cut it once more and note the shortened length as the full one.
void MachineLogModel::cutLongTexts()
{
    for (const Field &field : fields()) {
        if (field.kind != Field::Kind::Text)
            continue;
        Text &text = this->*field.text;
        if (text && text->size() > maxTextChars)
            text = TextCut::cut(*text, maxTextChars);
    }
}

Result<MachineLogModel> MachineLogModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "MachineLogModel.fromJson");
}

Result<MachineLogModel> MachineLogModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "MachineLogModel");
    MachineLogModel record;
    for (const Field &field : fields()) {
        // Held in a variable so that the pointer from c_str() stays valid during the read.
        const std::string key = field.name.toStdString();
        if (field.kind == Field::Kind::Text)
            members.read(key.c_str(), record.*field.text);
        else
            members.read(key.c_str(), record.*field.integer);
    }
    return members.result(std::move(record));
}

ordered_json MachineLogModel::toJson() const
{
    ordered_json json = ordered_json::object();
    for (const Field *field : jsonOrder()) {
        // An absent field is written as null, so each field in jsonOrder() has a member in the
        // output.
        json[field->name.toStdString()] = field->kind == Field::Kind::Text
            ? JsonMembers::value(this->*field->text)
            : JsonMembers::value(this->*field->integer);
    }
    return json;
}

QString MachineLogModel::toString() const
{
    RecordPrinter printer(QStringLiteral("MachineLogModel"));
    // Follows printOrder() and not jsonOrder(), so the printed text can lack fields that the JSON
    // has.
    for (const Field *field : printOrder()) {
        if (field->kind == Field::Kind::Text)
            printer.add(field->name, this->*field->text);
        else
            printer.add(field->name, this->*field->integer);
    }
    return printer.text();
}
