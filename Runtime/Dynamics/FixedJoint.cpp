// Fixed joint: a six-degree descriptor with every motion locked.

#include "Runtime/Dynamics/FixedJoint.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Makes a rigid tie out of a six-degree joint by locking its motions in the fill step, which
// CreateJoint runs before it sets actors and frame.
FixedJoint::FixedJoint(ObjectCreationMode mode) : Joint(mode)
{
}

void FixedJoint::SetAxis(Vector3f const& axis)
{
    StoreAxis<kit::D6JointDesc>(m_Axis, axis);
}

void FixedJoint::SetAnchor(Vector3f const& anchor)
{
    StoreAnchor<kit::D6JointDesc>(anchor);
}

void FixedJoint::Create()
{
    CreateJoint<kit::D6JointDesc>([](kit::D6JointDesc& desc) {
        desc.xMotion = desc.yMotion = desc.zMotion = kit::kMotionLocked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kit::kMotionLocked;
    });
}

template <class TransferFunction> void FixedJoint::Transfer(TransferFunction& transfer)
{
    // Calls the component's Transfer directly, because JointTransferPre would also transfer the
    // anchor and the axis.
    Krelo::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 2048);
    JointTransferPost(transfer);
}

IMPLEMENT_CLASS(FixedJoint)
IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)
