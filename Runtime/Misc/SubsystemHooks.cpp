/*
 * Creates the shared hook table on first call, even during static initialisation.
 */
#include "Runtime/Misc/SubsystemHooks.h"

SubsystemHooks& GetSubsystemHooks()
{
    static SubsystemHooks hooks;
    return hooks;
}
