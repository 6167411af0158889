/*
 * Builds the packets on the worker thread and turns a thrown exception into a failed result, since
 * one leaving run would end the program.
 */
#include "FirmwareLoader.h"

#include <exception>
#include <utility>

FirmwareLoader::FirmwareLoader(QString path, QObject *parent)
    : QThread(parent)
    , m_path(std::move(path))
{
}

void FirmwareLoader::run()
{
    try {
        m_result = FirmwarePackets::fromFile(m_path, &m_refusal);
    } catch (const std::exception &error) {
        // An 80 MB file may not fit in memory.
        m_result = Result<FirmwarePackets>::fail(QString::fromUtf8(error.what()));
    }
}
