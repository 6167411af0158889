#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

// The settings page: page 1 of the desktop shell, the list of the seven settings
// categories on the left. The panels and their controller come with the settings console;
// until then the area beside the list stays empty.
class PcSettingPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listWidth = 170;
    static constexpr int entryHeight = 40;

    explicit PcSettingPage(QWidget *parent = nullptr);

    int selectedCategoryIndex() const { return m_selected; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void select(int index);

    QList<QPushButton *> m_entries;
    int m_selected = 0;
};
