#pragma once

// Qt's own texts (the file picker's labels and buttons, a message box's standard buttons, a
// field's context menu) in the interface language, from the toolkit's translations.
namespace QtTranslations {

// Loads them for the language of the moment, and again at every change of language.
void follow();

} // namespace QtTranslations
