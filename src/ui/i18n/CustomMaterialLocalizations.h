#pragma once

#include <QString>

// The toolkit labels the program replaces with its own translations: the time picker's two
// buttons that switch between the dial and text entry, and the labels assistive technology
// reads for a back arrow and a delete button (Qt has none in Chinese). Each is looked up
// when it is read, so it follows the language of the moment.
class CustomMaterialLocalizations
{
public:
    CustomMaterialLocalizations() = delete;

    // Shown on the dial: switches to text entry.
    static QString inputTimeModeButtonLabel();
    // Shown on the text entry: switches to the dial.
    static QString dialModeButtonLabel();
    static QString backButtonTooltip();
    static QString deleteButtonTooltip();
};
