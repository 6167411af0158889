#pragma once

#include <QObject>
#include <QString>

#include "core/model/AppSettingModel.h"

class HiCache;

// The farm settings document of the run: usage mode, farms, current farm, IP segments and
// custom fields. Every screen that edits farms works on this one object (the farm service
// for the desktop console, the compact settings), so a change made on one side is what the
// other side's next save writes, never undone by it. Each save stores the whole document
// under "setting_key_" and announces it. UI thread only.
class FarmSettingsDocument : public QObject
{
    Q_OBJECT

public:
    // The document read from the store of `cache` (the default document when nothing
    // readable is stored). The collections are present, empty when the store had none.
    explicit FarmSettingsDocument(HiCache &cache, QObject *parent = nullptr);
    // A document that starts as `model`, stored in `cache` at its first save.
    FarmSettingsDocument(HiCache &cache, AppSettingModel model, QObject *parent = nullptr);

    const AppSettingModel &model() const { return m_model; }
    // Changed in place by its editors, who call save() afterwards.
    AppSettingModel &model() { return m_model; }

    // 0 offline, 1 online; 0 when the document has none.
    qint64 usageModel() const { return m_model.usageModel.value_or(0); }
    void changeUsageMode(qint64 mode);

    // Appends a field whose order is the list's length before the append.
    void addCustomField(const QString &name);
    // Removes the first field of that name; the document is stored in either case.
    void removeCustomField(const QString &name);

    // Stores the whole document and emits changed().
    void save();

signals:
    void changed();

private:
    HiCache &m_cache;
    AppSettingModel m_model;
};
