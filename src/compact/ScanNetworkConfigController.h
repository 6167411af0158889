#pragma once

#include <QObject>
#include <QString>

#include <optional>

class CompactDialogView;
class SettingViewModel;

// The actions of the compact IP-range page on the current farm's segments: add one after
// checking it (its addresses are expanded and stored first), switch one on or off for the
// compact scan, show how many addresses it stored, delete one with its addresses.
class ScanNetworkConfigController : public QObject
{
    Q_OBJECT

public:
    ScanNetworkConfigController(SettingViewModel &model, CompactDialogView &view, QObject *parent = nullptr);

    // The add dialog's check of the text as typed: nothing when accepted, else the
    // translation key of the message. A reversed range is refused with the message the
    // desktop console's segment editor gives.
    std::optional<QString> _checkSegment(const QString &text) const;
    void _doAdd();
    void _doDelSegment(const QString &segment);
    void _showIpCount(const QString &placeId, const QString &segment);

    // A segment's check box and its text button.
    void checkSegment(const QString &segment, bool enable);
    void pressSegment(const QString &segment);

private:
    void _addSegment(const QString &typed);

    SettingViewModel &m_model;
    CompactDialogView &m_view;
};
