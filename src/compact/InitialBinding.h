#pragma once

// Registers the four view models of the compact pages by type, each made (and its init
// step run) at its first lookup. A type already registered keeps its registration, so each
// view model exists at most once and keeps its state for the whole run.
class InitialBinding
{
public:
    InitialBinding() = delete;

    static void dependencies();
};
