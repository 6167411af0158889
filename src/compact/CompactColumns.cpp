/*
 * Keeps the compact table's columns in one fixed list and answers the other questions by walking
 * through it. Since optional() and columnOf() both read all(), a new row with a filter key becomes
 * hideable and findable without further changes.
 */
#include "CompactColumns.h"

const QList<CompactColumns::Column> &CompactColumns::all()
{
    // Built on the first call and then shared, so the returned reference stays valid between
    // calls. Row order matters: the first two rows, id and ip, are the frozen ones. A filter key
    // cannot be derived from the column key, as with mtmax and MAXCHIPT_FIELD, so each row spells
    // out both.
    static const QList<Column> columns{
        {QStringLiteral("id"), QStringLiteral("ID"), {}, 0},
        {QStringLiteral("ip"), QStringLiteral("IP"), {}, 0},
        {QStringLiteral("status"), QStringLiteral(u"状态"), {}, 0},
        {QStringLiteral("dna"), QStringLiteral("DNA"), QStringLiteral("DNA_FIELD"), 0},
        {QStringLiteral("elapsed"), QStringLiteral(u"运行时长"), QStringLiteral("ELAPSED_FIELD"), 0},
        {QStringLiteral("ghsavg"), QStringLiteral(u"一小时平均算力"), QStringLiteral("THSAV_FIELD"), 0},
        {QStringLiteral("temp"), QStringLiteral(u"温度"), QStringLiteral("TEMP_FIELD"), 0},
        {QStringLiteral("tmax"), QStringLiteral(u"算力板最高温度"), QStringLiteral("TMAX_FIELD"), 80},
        {QStringLiteral("tavg"), QStringLiteral(u"算力板平均温度"), QStringLiteral("TAVG_FIELD"), 80},
        {QStringLiteral("fanr"), QStringLiteral(u"风扇转速"), QStringLiteral("FANR_FIELD"), 100},
        {QStringLiteral("fanstatus"), QStringLiteral(u"风扇状态"), QStringLiteral("FANSTATUS_FIELD"), 100},
        {QStringLiteral("type"), QStringLiteral(u"类型"), QStringLiteral("TYPE_FIELD"), 80},
        {QStringLiteral("mtmax"), QStringLiteral(u"最大芯片温度"), QStringLiteral("MAXCHIPT_FIELD"), 80},
        {QStringLiteral("ver"), QStringLiteral(u"固件版本"), QStringLiteral("VER_FIELD"), 0},
        {QStringLiteral("updateAt"), QStringLiteral(u"扫描时间"), QStringLiteral("SCANTIME_FIELD"), 180},
        {QStringLiteral("ps"), QStringLiteral(u"电源状态"), QStringLiteral("PS_FIELD"), 160},
        {QStringLiteral("workmode"), QStringLiteral(u"工作模式"), QStringLiteral("WORKMODE_FIELD"), 0},
        {QStringLiteral("bootby"), QStringLiteral(u"重启原因"), QStringLiteral("BOOTBY_FIELD"), 0},
    };
    return columns;
}

QList<CompactColumns::Column> CompactColumns::optional()
{
    QList<Column> columns;
    for (const Column &column : all()) {
        if (!column.filterKey.isEmpty())
            columns.append(column);
    }
    return columns;
}

QString CompactColumns::columnOf(const QString &filterKey)
{
    for (const Column &column : all()) {
        // Without the test for an empty key, an empty argument would match the first permanent
        // column and return "id".
        if (!filterKey.isEmpty() && column.filterKey == filterKey)
            return column.key;
    }
    return {};
}
