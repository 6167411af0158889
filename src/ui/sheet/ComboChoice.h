#pragma once

class QComboBox;

// Lets a drop-down's items be chosen through their accessible action. A screen reader toggles
// an item of the closed list, which only selects it in the list; here that selection chooses
// the item as a click in the open list does: the drop-down's current item changes and it
// reports the item activated, so the owner's handler for a choice runs. While the list is
// open the pointer's hover selects too, and the list itself takes the choice.
namespace ComboChoice {

void follow(QComboBox *box);

} // namespace ComboChoice
