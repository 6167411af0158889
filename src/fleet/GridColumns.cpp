/*
 * Answers questions about the grid's columns from one constant table. header and properties read
 * that table, while visible goes by the operator's switches, so an unknown key is shown but headed
 * "None". Headers are translated at each call, so a header fetched earlier does not follow a
 * change of language.
 */
#include "GridColumns.h"

#include "core/i18n/Translator.h"

namespace {

// The two unit forms translate the text as well, then append the unit in parentheses.
enum class HeaderForm {
    Fixed,       // shown as written
    Translated,  // the translation of the text
    WithHashUnit,
    WithTempUnit,
};

// The header text is also what is handed to the translator, so a changed text needs a matching
// translation entry.
struct ColumnDef
{
    const char16_t *key;
    const char16_t *header;
    HeaderForm form;
    bool sortable;
    double minWidth;
};

// In the default column order.
const ColumnDef kColumns[] = {
    {u"id", u"ID", HeaderForm::Fixed, true, 50},
    {u"sequence", u"序号", HeaderForm::Translated, true, 30},
    {u"ip", u"IP", HeaderForm::Fixed, true, 100},
    {u"elapsed", u"运行时长", HeaderForm::Translated, true, 190},
    {u"ghsspd", u"实时算力", HeaderForm::WithHashUnit, true, 130},
    {u"ghsavg", u"一小时平均算力", HeaderForm::Translated, true, 130},
    {u"temp", u"温度", HeaderForm::WithTempUnit, true, 110},
    {u"tmax", u"算力板最高温度", HeaderForm::WithTempUnit, true, 180},
    {u"tavg", u"算力板平均温度", HeaderForm::WithTempUnit, true, 180},
    {u"worker", u"矿工号", HeaderForm::Translated, true, 130},
    {u"pool", u"矿池", HeaderForm::Translated, true, 100},
    {u"protocol", u"协议", HeaderForm::Translated, true, 100},
    {u"workmode", u"工作模式", HeaderForm::Translated, true, 100},
    {u"dna", u"DNA", HeaderForm::Fixed, false, 100},
    {u"type", u"类型", HeaderForm::Translated, true, 80},
    {u"updateAt", u"扫描时间", HeaderForm::Translated, true, 190},
    {u"status", u"状态", HeaderForm::Translated, false, 100},
    {u"fanr", u"风扇转速", HeaderForm::Translated, false, 100},
    {u"fanstatus", u"风扇状态", HeaderForm::Translated, false, 100},
    {u"ps", u"电源状态", HeaderForm::Translated, false, 160},
    {u"ver", u"固件版本", HeaderForm::Translated, true, 100},
    {u"mtmax", u"最大芯片温度", HeaderForm::WithTempUnit, false, 160},
    {u"bootby", u"重启原因", HeaderForm::Translated, true, 100},
    {u"mask", u"掩码", HeaderForm::Translated, false, 100},
    {u"gateway", u"网关", HeaderForm::Translated, false, 100},
    {u"cpu", u"cpu型号", HeaderForm::Translated, false, 100},
    {u"machineType", u"机器类型", HeaderForm::Translated, true, 100},
};

// The pointer leads into the constant table and stays valid while the program runs; it is null for
// an unknown key, so test it before use.
const ColumnDef *find(const QString &key)
{
    for (const ColumnDef &column : kColumns) {
        if (key == QStringView(column.key))
            return &column;
    }
    return nullptr;
}

} // namespace

QString GridColumns::header(const QString &key, const QString &tempUnit)
{
    const ColumnDef *column = find(key);
    if (!column)
        return QStringLiteral("None");
    const QString text = QString::fromUtf16(column->header);
    switch (column->form) {
    case HeaderForm::Fixed:
        return text;
    case HeaderForm::Translated:
        return Translator::instance().translate(text);
    case HeaderForm::WithHashUnit:
        return Translator::instance().translate(text) + QStringLiteral("(T)");
    case HeaderForm::WithTempUnit:
        // The unit goes in as given, blanks included: " °C " yields "( °C )" after the translated
        // text.
        return Translator::instance().translate(text) + QLatin1Char('(') + tempUnit + QLatin1Char(')');
    }
    // Reached only if form holds a value outside the enum. With no default in the switch,
    // compilers can warn when a new form is not handled.
    return text;
}

bool GridColumns::visible(const QString &key, const CustomColumnsModel &switches)
{
    // The id column stays hidden whatever the switches say.
    if (key == u"id")
        return false;
    for (const CustomColumnsModel::Flag &flag : CustomColumnsModel::flags()) {
        // A flag without a column key governs no column and is passed over. The member pointer
        // then reads that flag's own switch; a column without a flag falls through to shown.
        if (!flag.columnKey.isEmpty() && flag.columnKey == key)
            return switches.*flag.member;
    }
    return true;
}

QHash<QString, ColumnPropertiesModel> GridColumns::properties()
{
    // A hash keeps no order, so the column order cannot be taken from this result.
    QHash<QString, ColumnPropertiesModel> result;
    for (const ColumnDef &column : kColumns)
        result.insert(QString::fromUtf16(column.key), ColumnPropertiesModel{column.sortable, column.minWidth});
    return result;
}
