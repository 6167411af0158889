#pragma once

#include "ui/theme/ColorScheme.h"

#include <QProxyStyle>

// Fusion, with check boxes and radio buttons drawn in the theme's roles: Fusion derives their
// outline from the window colour, which all but vanishes on the dark theme's surfaces.
class IndicatorStyle : public QProxyStyle
{
public:
    // Makes the application's style one of these (once) and gives it the theme's colours.
    static void install(const ColorScheme &scheme);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    IndicatorStyle();
    void drawCheckBox(const QStyleOption *option, QPainter *painter) const;
    void drawRadioButton(const QStyleOption *option, QPainter *painter) const;

    ColorScheme m_scheme;
};
