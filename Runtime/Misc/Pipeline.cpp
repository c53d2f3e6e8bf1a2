/*
 * Passes construction and serialization on to the base class, so Pipeline adds no data of its own.
 */
#include "Runtime/Misc/Pipeline.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

Pipeline::Pipeline(ObjectCreationMode mode) : Super(mode) {}

template<class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(Pipeline)
IMPLEMENT_OBJECT_SERIALIZE(Pipeline)
