// Camera layers join and leave the layer list of the camera on their game object.

#include "Runtime/Camera/RenderLayer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

void RenderLayer::InitializeClass()
{
    AddRequiredClassIMPL("RenderLayer", "Camera");
}

void RenderLayer::AddToManager()
{
    if (Camera* camera = QueryComponent<Camera>())
        camera->AddRenderable(this);
}

void RenderLayer::RemoveFromManager()
{
    if (Camera* camera = QueryComponent<Camera>())
        camera->RemoveRenderable(this);
}

IMPLEMENT_CLASS_HAS_INIT(RenderLayer)
IMPLEMENT_OBJECT_SERIALIZE(RenderLayer)
