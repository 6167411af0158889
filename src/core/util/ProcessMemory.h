#pragma once

// How the process's allocator gives memory back to the system. A scan of a few hundred
// miners runs on as many threads; each thread's allocations land in an arena of the C
// library's allocator, and what a broken miner's megabytes of reply took stays with that
// arena once freed, so memory at rest would grow with every scan. Where the allocator offers
// no such settings (other C libraries, Windows) both calls do nothing.
namespace ProcessMemory {

// Few arenas, large blocks mapped on their own and a fixed trim threshold: what a reply
// took goes back when it is freed. Called first thing in main, before any thread starts.
void configure();
// Returns the free memory of every arena to the system, in the background; once a scan is
// over.
void giveBack();

} // namespace ProcessMemory
