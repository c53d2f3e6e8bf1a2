#pragma once

// The start of the engine core, one call per program: the class registrations the program needs (each
// library's function registers the libraries below it), the answers one library gives another (each
// library's installer, or a test's fakes), the class registry and manager slots built from what registered,
// the tables a running world needs (message identifiers, default tags and layers), and the class
// initialisers with the message handlers. A program lists what it adds and how far it starts; the order of
// everything below is kept here.

#include <vector>

using EngineStartStep = void (*)();

// How far a start goes; each stage includes the ones before it.
enum EngineStartStage
{
    // The class registry and manager slots: enough to write and read objects (a tool).
    kEngineStartRegistry,
    // With the message identifiers and the default tags and layers, named once for the process: the player
    // before its graphics stage runs the class initialisers (InitializeEngineClasses).
    kEngineStartWorld,
    // With the class initialisers and message handlers.
    kEngineStartInitialized
};

struct EngineStart
{
    // Class registrations, called in this order: a library's Register…Classes and the program's own classes.
    std::vector<EngineStartStep> classes;
    // Cross-library answers, installed in this order after the registrations and before the class
    // initialisers (an initialiser that fills only empty answers keeps what was installed here).
    std::vector<EngineStartStep> answers;
    EngineStartStage stage = kEngineStartInitialized;
};

// Registers, installs, builds the registry when it was never built or a registration is new to it, then
// goes on to the start's stage. Later calls add to what earlier ones started.
void StartEngine(EngineStart const& start);

// The class initialisers, then every class's message handlers with its bases': once for each build of the
// registry (a call before any build, or again after the same build, does nothing).
void InitializeEngineClasses();
