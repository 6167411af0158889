#pragma once

#include "ui/settings/SettingPanel.h"

// The panel of a category whose editor is not part of the program yet: its title only.
class CategoryTitlePanel : public SettingPanel
{
    Q_OBJECT

public:
    CategoryTitlePanel(PcSettingController *controller, int category, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;

private:
    int m_category;
};
