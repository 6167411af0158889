#pragma once

#include <memory>

class PcHomeController;

// A fleet controller taken off the screen (the window narrowed to the compact layout) while
// a scan, batch operation, LED listening or monitor log of its own still runs: it stays
// alive, unregistered and without a page, so that its work runs to its end and its results
// are saved and logged. Once all of it has ended, and no result message or listening sheet
// waits for a page, the controller goes; a fleet page that comes back before that takes it
// back instead of starting another one beside it.
namespace RetiredController {

// Keeps the controller while it awaits its page; one that does not goes at once.
void keepWhileBusy(std::shared_ptr<PcHomeController> controller);
// The kept controller, handed over to the caller; null when none is kept.
std::shared_ptr<PcHomeController> takeBack();
// Lets go of a kept controller now, at the end of the program, before the services go.
void release();

} // namespace RetiredController
