#pragma once

#include <QColor>

// The colours of one theme: the key colours and what is derived from them.
struct ColorScheme
{
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    // Error text (a field's message) on the surfaces and dialogs: the error colour, made
    // lighter in the dark theme until it reads at 4.5:1.
    QColor errorText;

    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor background; // page background, one level below the surfaces
    QColor dialog;
    QColor outline;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;
};
