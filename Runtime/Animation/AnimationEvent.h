#pragma once

// One event of a clip: at a time into the clip, a message named functionName is sent with its data.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

#include <string>

class AnimationState;

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    int messageOptions = 0;
    // The state that fires the event while its callback runs; not stored.
    AnimationState* stateSender = nullptr;

    static constexpr bool kTransferHoldsNoReferences = true;
    static char const* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
