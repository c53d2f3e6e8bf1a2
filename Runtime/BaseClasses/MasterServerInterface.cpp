/*
 * Defines an otherwise empty manager and its accessor, which casts what its slot holds and gives
 * null while that is empty.
 */
#include "Runtime/BaseClasses/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"

MasterServerInterface::MasterServerInterface(ObjectCreationMode mode) : GlobalGameManager(mode) {}

MasterServerInterface::~MasterServerInterface() {}

DEFINE_MANAGER_ACCESSOR(GetMasterServerInterface, MasterServerInterface, ManagerContext::kMasterServerInterface)

IMPLEMENT_CLASS(MasterServerInterface)
