#pragma once

#include "core/model/Place.h"

#include <QObject>
#include <QString>

class CompactDialogView;
class SettingViewModel;

// The actions of the compact farm page: add a farm by name, choose the current farm, delete
// a farm (with its addresses, triggers and schedules) after a confirmation.
class MiningPlaceConfigController : public QObject
{
    Q_OBJECT

public:
    MiningPlaceConfigController(SettingViewModel &model, CompactDialogView &view, QObject *parent = nullptr);

    void _doAdd();
    void _onChangePlace(const QString &placeId);
    void _doDeletePlace(const Place &place);

    // The farm a name makes: a new identifier of 32 hexadecimal digits, the name as typed.
    static Place newPlace(const QString &name);

private:
    // A farm change the preferences could not keep: logged and shown with the reason.
    void _notSaved(const QString &error);

    SettingViewModel &m_model;
    CompactDialogView &m_view;
};
