/*
 * Shows a category's name, looked up by index in the controller's list, as a large bold heading.
 * The lookup is repeated in each build, so the heading follows the list.
 */
#include "CategoryTitlePanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"

CategoryTitlePanel::CategoryTitlePanel(PcSettingController *controller, int category, QWidget *parent)
    : SettingPanel(controller, QStringLiteral("pc_setting"), parent)
    , m_category(category)
{
    rebuild();
}

void CategoryTitlePanel::build(QVBoxLayout *content)
{
    const auto &categories = controller()->categoryList();
    QString name;
    // An index outside the list, or a category without a name, leaves the name empty instead of
    // failing.
    if (m_category >= 0 && m_category < categories.size())
        name = categories.at(m_category).name.value_or(QString());
    auto *title = new QLabel(translated(name));
    title->setObjectName(QStringLiteral("title"));
    QFont font = title->font();
    // A 10-point font becomes 14 points.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    content->addWidget(title);
    content->addStretch();
}
