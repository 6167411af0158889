#pragma once

#include <memory>

class PcHomeController;

// A fleet controller taken off the screen (the window narrowed to the compact layout) while
// its scan runs: it stays alive, unregistered and without a page, until the scan has ended
// and saved its results, and only then goes.
namespace RetiredController {

void keepUntilIdle(std::shared_ptr<PcHomeController> controller);

} // namespace RetiredController
