/*
 * Makes checkable push buttons that carry a "chip" property for the style sheet, an optional tick
 * icon and a drop shadow that deepens while pressed. The handlers use the button or its shadow as
 * context, so they end with it and callers needn't disconnect.
 */
#include "FilterChip.h"

#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"

#include <QGraphicsDropShadowEffect>
#include <QPushButton>

namespace {

constexpr int restingElevation = 2;
constexpr int pressedElevation = 4;
constexpr int markSize = 16;

void showMark(QPushButton *button)
{
    button->setIcon(button->isChecked()
                        ? AppIcons::icon(QStringLiteral("check"), AppTheme::currentScheme().onPrimary, markSize)
                        : QIcon());
}

} // namespace

QPushButton *FilterChip::make(const QString &label, bool translated, QWidget *parent, Mark mark)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    // The application's style sheet draws chips by this property.
    button->setProperty("chip", true);
    if (mark == Mark::Check) {
        button->setIconSize(QSize(markSize, markSize));
        // The tick takes its colour from the scheme, so it is redrawn through the theme binding as
        // well as on toggles. Calling setChecked() with signals blocked leaves the old icon in
        // place.
        ThemeBinding::bind(button, [button] { showMark(button); });
        QObject::connect(button, &QPushButton::toggled, button, [button] { showMark(button); });
    }
    if (translated)
        TranslationBinding::bind(button, [button, label] { button->setText(TranslationBinding::tr(label)); });
    else
        button->setText(label);

    auto *shadow = new QGraphicsDropShadowEffect(button);
    setElevation(shadow, restingElevation);
    // The button takes ownership of the effect and holds one at a time; setting another deletes
    // this shadow and ends its two connections.
    button->setGraphicsEffect(shadow);
    QObject::connect(button, &QPushButton::pressed, shadow, [shadow] { setElevation(shadow, pressedElevation); });
    QObject::connect(button, &QPushButton::released, shadow, [shadow] { setElevation(shadow, restingElevation); });
    return button;
}

void FilterChip::setElevation(QGraphicsDropShadowEffect *shadow, int elevation)
{
    shadow->setColor(QColor(0, 0, 0, 80));
    // Resting at 2 gives a blur of 4 and an offset of 1; pressed at 4 gives 8 and 2.
    shadow->setBlurRadius(2.0 * elevation);
    shadow->setOffset(0, elevation * 0.5);
}
