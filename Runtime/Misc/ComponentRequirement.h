#pragma once

// Which component classes a component class requires on its game object, and which classes may appear
// more than once there. Both tables are built once, on first use, from the class registry.

#include <string>
#include <vector>

// Class IDs, ascending, without duplicates.
typedef std::vector<int> RequiredComponents;

// The classes that a component of classID requires directly; empty when none.
RequiredComponents const& FindRequiredComponentsForComponent(int classID);
// True when a game object may hold several components of exactly this class.
bool DoesComponentAllowMultipleInclusion(int classID);

void InitComponentRequirements();
// Enters required as a requirement of the class and of every class derived from it.
void AddRequiredClassIMPL(std::string const& className, std::string const& requiredClassName);
