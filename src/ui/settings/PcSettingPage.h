#pragma once

#include "settings/PcSettingView.h"

#include <QList>
#include <QWidget>

class PcSettingController;
class QPushButton;
class QStackedWidget;

// The desktop settings page: the seven categories on the left, the selected category's
// panel beside them. It registers a settings controller when none is registered and
// removes that registration again when it goes.
class PcSettingPage : public QWidget, public PcSettingView
{
    Q_OBJECT

public:
    explicit PcSettingPage(QWidget *parent = nullptr);
    ~PcSettingPage() override;

    PcSettingController *controller() const { return m_controller; }

    void confirmDelete(const QString &messageKey, std::function<void(bool)> answer) override;
    void alert(const QString &titleKey, const QString &message) override;
    void showLoading() override;
    void showSuccess(int delayMs) override;
    void dismissLoading(int delayMs) override;
    void closeSheet() override;
    void openFolder(const QString &path) override;
    void applyTheme(ConfigService::ThemeMode mode) override;

private:
    void rebuildCategories();

    bool m_registeredHere = false; // set while m_controller is initialised
    PcSettingController *m_controller;
    QList<QPushButton *> m_categoryButtons;
    QStackedWidget *m_panels;
};
