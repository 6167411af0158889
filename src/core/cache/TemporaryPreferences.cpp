/*
 * Opens a store in a fresh temporary folder; if either step fails, the reason is logged and the
 * store stays closed.
 */
#include "TemporaryPreferences.h"

#include "core/log/Logger.h"

TemporaryPreferences::TemporaryPreferences()
    : m_cache(m_dir.filePath(QStringLiteral("preferences.ini")))
{
    if (!m_dir.isValid()) {
        logger.i(QStringLiteral("temporary preferences folder cannot be made: ") + m_dir.errorString());
        return;
    }
    if (const Result<void> opened = m_cache.init(); !opened)
        logger.i(opened.error());
}
