/*
 * Makes sample machine records in batches and sends each batch as a list of JSON texts. One parsed
 * sample is copied for every record, with a random number as ip and a fresh dna; if the sample
 * cannot be parsed, no batch is made and nothing is sent.
 */
#include "SampleDataWorker.h"

#include "compact/TestSampleReply.h"
#include "core/log/Logger.h"
#include "core/model/JsonMembers.h"
#include "miner/parse/ParseMachineLogUtils.h"

#include <QRandomGenerator>
#include <QUuid>

SampleDataWorker::SampleDataWorker(QString name)
    : IsolateWorker(std::move(name))
{
}

QList<QList<MachineLogModel>> SampleDataWorker::generateMachineLogData(int count)
{
    logger.i(QStringLiteral(u"生成数据工具: 共计生成%1条数据, 每次生成%2条.").arg(count).arg(batchSize));
    QList<QList<MachineLogModel>> batches;
    QList<MachineLogModel> batch;
    const Result<MachineLogModel> sample = ParseMachineLogUtils::parse(TestSampleReply::text());
    if (!sample) {
        logger.i(QStringLiteral(u"生成数据工具: 样本无法解析 ") + sample.error());
        return batches;
    }
    for (int made = 1; made <= count; ++made) {
        MachineLogModel record = sample.value();
        // The upper bound is exclusive, so the numbers run from 10000 to 99998, and they may
        // repeat.
        record.ip = QString::number(10000 + QRandomGenerator::global()->bounded(89999));
        record.dna = QUuid::createUuid().toString(QUuid::WithoutBraces);
        batch.append(record);
        // The second test closes the last, partial batch: 250 records give 100, 100 and 50.
        if (made % batchSize == 0 || made == count) {
            logger.i(QStringLiteral(u"生成数据工具: 生成%1条").arg(made));
            batches.append(batch);
            batch.clear();
        }
    }
    return batches;
}

void SampleDataWorker::work()
{
    for (const QList<MachineLogModel> &batch : generateMachineLogData()) {
        QStringList texts;
        for (const MachineLogModel &record : batch)
            texts.append(JsonMembers::dump(record.toJson()));
        send(WorkerMessage::Results, texts);
    }
}
