#include "FilterChip.h"

#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppTheme.h"

#include <QGraphicsDropShadowEffect>
#include <QPushButton>

namespace {

constexpr int restingElevation = 2;
constexpr int pressedElevation = 4;

QString chipStyle()
{
    const ColorScheme &scheme = AppTheme::currentScheme();
    // The light theme's containers are as pale as its surfaces: a chip that is on takes the
    // primary colour, one that is off the surface with muted text, so both read at a glance.
    return QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 6px 12px; background: %1; color: %2; }"
                          " QPushButton:checked { background: %3; color: %4; }")
        .arg(scheme.surface.name(), scheme.outline.name(), scheme.primary.name(), scheme.onPrimary.name());
}

} // namespace

QPushButton *FilterChip::make(const QString &label, bool translated, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    button->setStyleSheet(chipStyle());
    if (translated)
        TranslationBinding::bind(button, [button, label] { button->setText(TranslationBinding::tr(label)); });
    else
        button->setText(label);

    auto *shadow = new QGraphicsDropShadowEffect(button);
    setElevation(shadow, restingElevation);
    button->setGraphicsEffect(shadow);
    QObject::connect(button, &QPushButton::pressed, shadow, [shadow] { setElevation(shadow, pressedElevation); });
    QObject::connect(button, &QPushButton::released, shadow, [shadow] { setElevation(shadow, restingElevation); });
    return button;
}

void FilterChip::setElevation(QGraphicsDropShadowEffect *shadow, int elevation)
{
    shadow->setColor(QColor(0, 0, 0, 80));
    shadow->setBlurRadius(2.0 * elevation);
    shadow->setOffset(0, elevation * 0.5);
}
