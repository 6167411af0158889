#pragma once

#include <functional>

class QAbstractButton;

// A checkable button whose checked state the program decides (the page shown, the unit
// chosen): a click chooses it, and the program then checks it. Assistive technology toggles
// the checked state itself instead of clicking; here that toggle chooses the button as a
// click does, and the state goes back to what the program says until it says otherwise.
// `choose` runs once for either; the button needs no click handler of its own.
namespace ChoiceToggle {

void follow(QAbstractButton *button, std::function<bool()> isChosen, std::function<void()> choose);

} // namespace ChoiceToggle
