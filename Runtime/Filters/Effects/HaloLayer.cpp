// The halo camera layer's class and stored form (that of every camera layer).

#include "Runtime/Filters/Effects/HaloLayer.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

template <class TransferFunction> void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(HaloLayer)
IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)
