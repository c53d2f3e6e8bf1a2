// RegisterDynamicsClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Dynamics/DynamicsClassRegistration.h"

#include "Runtime/Camera/RenderClassRegistration.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Misc/MiscClassRegistration.h"

// Enters the callbacks of the classes physics builds on, then those of the physics classes
// themselves, once per process. A static flag keeps its value between calls and turns each call
// after the first into an immediate return. The list is kept by hand, so a new class of this
// library needs its own line here.
void RegisterDynamicsClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls below, so that a registration function leading back here would return
    // at once instead of starting the list again.
    registered = true;
    RegisterMiscClasses();
    RegisterRenderClasses();
    PhysicMaterial::RegisterClassCallbacks();
    PhysicsManager::RegisterClassCallbacks();
    Rigidbody::RegisterClassCallbacks();
    Collider::RegisterClassCallbacks();
    BoxCollider::RegisterClassCallbacks();
    SphereCollider::RegisterClassCallbacks();
    CapsuleCollider::RegisterClassCallbacks();
    ConstantForce::RegisterClassCallbacks();
    // The base goes ahead of its kinds: HingeJoint and FixedJoint, further down, derive from
    // Joint.
    Joint::RegisterClassCallbacks();
    HingeJoint::RegisterClassCallbacks();
    FixedJoint::RegisterClassCallbacks();
    SpringJoint::RegisterClassCallbacks();
    CharacterJoint::RegisterClassCallbacks();
    ConfigurableJoint::RegisterClassCallbacks();
    MeshCollider::RegisterClassCallbacks();
    RaycastCollider::RegisterClassCallbacks();
    CharacterController::RegisterClassCallbacks();
    WheelCollider::RegisterClassCallbacks();
}
