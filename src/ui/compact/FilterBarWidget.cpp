/*
 * Builds a checkable chip for each optional column and turns its toggles into one signal that
 * carries the column's filter key. The chips sit inside an animation widget, which alone holds
 * whether the bar is shown, so hiding it leaves their checked states untouched.
 */
#include "FilterBarWidget.h"

#include "compact/CompactColumns.h"
#include "ui/compact/TranslateAnimationWidget.h"
#include "ui/pc_home/ChipFlowLayout.h"
#include "ui/pc_home/FilterChip.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kChipSpacing = 8;
}

FilterBarWidget::FilterBarWidget(const QMargins &insets, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("filterBar"));
    auto *chips = new QWidget;
    auto *flow = new ChipFlowLayout(kChipSpacing, 0, chips);
    flow->setContentsMargins(insets);
    for (const CompactColumns::Column &column : CompactColumns::optional()) {
        const bool translated = column.header != QLatin1String("DNA");
        QPushButton *chip = FilterChip::make(column.header, translated, chips, FilterChip::Mark::Check);
        chip->setObjectName(column.filterKey);
        // Checked before the toggled signal is connected, so building the bar reports no
        // selection.
        chip->setChecked(true);
        // The lambda needs its own copy of the key, as the loop's column reference ends with each
        // pass.
        const QString key = column.filterKey;
        connect(chip, &QPushButton::toggled, this, [this, key](bool on) { emit selected(key, on); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    m_animation = new TranslateAnimationWidget(chips, Qt::Vertical, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_animation);
    // A new bar starts hidden, without animation.
    setShow(false, false);
}

void FilterBarWidget::setShow(bool show, bool animate)
{
    m_animation->setShown(show, animate);
}

bool FilterBarWidget::isShow() const
{
    return m_animation->isShown();
}
