// The flare layer: its camera's fade list in the flare manager, and the flares drawn after the scene.

#include "Runtime/Filters/Effects/FlareLayer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Effects/FlareManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

void FlareLayer::AddToManager()
{
    if (Camera* camera = QueryComponent<Camera>())
        FlareManager::Get().AddCamera(*camera);
    RenderLayer::AddToManager();
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = QueryComponent<Camera>())
        FlareManager::Get().RemoveCamera(*camera);
    RenderLayer::RemoveFromManager();
}

void FlareLayer::PostRender(Shader* replacementShader, std::string const& replacementTag)
{
    FlareManager::Get().RenderFlares(replacementShader, replacementTag);
}

template <class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(FlareLayer)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
