/*
 * Defines a manager whose Transfer handles just the base class's data; the macros supply its class
 * and serialization code.
 */
#include "Runtime/Misc/PipelineManager.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

PipelineManager::PipelineManager(ObjectCreationMode mode) : Super(mode) {}

template<class TransferFunction>
void PipelineManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(PipelineManager)
IMPLEMENT_OBJECT_SERIALIZE(PipelineManager)
