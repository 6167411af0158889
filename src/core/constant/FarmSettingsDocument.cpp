/*
 * Holds the farm settings in memory and saves the whole document after each edit, then emits
 * changed(). The constructor fills in missing collections, which lets the field edits dereference
 * fieldList unchecked.
 */
#include "core/constant/FarmSettingsDocument.h"

#include "core/constant/SettingConfigStore.h"

#include <algorithm>
#include <utility>

FarmSettingsDocument::FarmSettingsDocument(HiCache &cache, QObject *parent)
    : FarmSettingsDocument(cache, SettingConfigStore(cache).load(), parent)
{
}

FarmSettingsDocument::FarmSettingsDocument(HiCache &cache, AppSettingModel model, QObject *parent)
    : QObject(parent)
    , m_cache(cache)
    , m_model(std::move(model))
{
    // Editors work on the document's own collections; a missing one starts empty.
    if (!m_model.placeList)
        m_model.placeList.emplace();
    if (!m_model.networkSegmentMap)
        m_model.networkSegmentMap.emplace();
    if (!m_model.fieldList)
        m_model.fieldList.emplace();
}

void FarmSettingsDocument::changeUsageMode(qint64 mode)
{
    m_model.usageModel = mode;
    save();
}

void FarmSettingsDocument::addCustomField(const QString &name)
{
    // The first argument is the list's size before appending: with two fields present, the new one
    // gets 2.
    m_model.fieldList->append(CustomField{m_model.fieldList->size(), name});
    save();
}

void FarmSettingsDocument::removeCustomField(const QString &name)
{
    const auto found = std::find_if(m_model.fieldList->begin(), m_model.fieldList->end(),
                                    [&name](const CustomField &field) { return field.fieldName == name; });
    // Only the first field of that name goes; an unknown name changes nothing but still saves and
    // emits changed().
    if (found != m_model.fieldList->end())
        m_model.fieldList->erase(found);
    save();
}

void FarmSettingsDocument::save()
{
    AppSettingModel stored = m_model;
    // The mode from usageModel() goes into the copy only, so m_model keeps its own value.
    stored.usageModel = usageModel();
    SettingConfigStore(m_cache).save(stored);
    emit changed();
}
