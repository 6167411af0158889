#pragma once

#include <QFrame>
#include <QString>

class PcSettingController;
class QComboBox;
class QPushButton;
class QVBoxLayout;

// The frame every settings category panel shares: a rounded box in the settings background
// colour, rebuilt whenever the controller announces the panel's update id or the language
// changes.
class SettingPanel : public QFrame
{
    Q_OBJECT

public:
    SettingPanel(PcSettingController *controller, const QString &updateId, QWidget *parent = nullptr);

protected:
    // Fills the emptied content layout again from the controller's state.
    virtual void build(QVBoxLayout *content) = 0;
    // Runs build() on an emptied content layout; subclasses call it once from their
    // constructor, when their own members are ready.
    void rebuild();

    PcSettingController *controller() const { return m_controller; }
    // The panel's two-line description under its title key.
    static void addDescription(QVBoxLayout *content, const QString &key);
    // The header of the panels that list one farm's entries: `add` at the start, the farm
    // chooser at the end.
    void addFarmHeader(QVBoxLayout *content, QPushButton *add);
    static void addDivider(QVBoxLayout *content);
    static QString translated(const QString &key);
    // The panel's "Add New" button with one of the program's icons (the plus by default).
    static QPushButton *addButton(const QString &objectName, const QString &icon = QStringLiteral("add"));

private:
    QComboBox *farmDropdown();

    PcSettingController *m_controller;
    QString m_updateId;
    QWidget *m_body = nullptr;
};
