#pragma once

class QStackedWidget;

// Keeps only the page a stack shows enabled. The pages it hides keep their controls, which
// the mouse cannot reach but assistive technology could still press (a hidden settings panel's
// Add New, the fleet page's Rescan while the settings show); disabled, they neither act nor
// offer an action, and they say so.
namespace CurrentPageOnly {

void follow(QStackedWidget *stack);

} // namespace CurrentPageOnly
