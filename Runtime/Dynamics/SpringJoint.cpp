// Spring joint: its distance descriptor and live updates.

#include "Runtime/Dynamics/SpringJoint.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <algorithm>

// Runs a kit distance joint from four stored numbers. Create fills a fresh descriptor from them
// through CreateJoint. The setters store their value and then use ApplyLive to edit the descriptor
// of the existing joint, so the joint is not rebuilt. Both paths write the range through
// WriteDistances and so order it the same way.
SpringJoint::SpringJoint(ObjectCreationMode mode)
    : Joint(mode), m_MinDistance(0.0f), m_MaxDistance(0.5f), m_Spring(2.0f), m_Damper(0.2f)
{
}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

void SpringJoint::SetAxis(Vector3f const& axis)
{
    StoreAxis<kit::DistanceJointDesc>(m_Axis, axis);
}

void SpringJoint::SetAnchor(Vector3f const& anchor)
{
    StoreAnchor<kit::DistanceJointDesc>(anchor);
}

void SpringJoint::WriteDistances(kit::DistanceJointDesc& desc) const
{
    // A minimum of 3 with a maximum of 1 reaches the kit as 1 to 3. The fields are not swapped, so
    // setting the maximum to 5 later gives 3 to 5.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
}

void SpringJoint::Create()
{
    CreateJoint<kit::DistanceJointDesc>([this](kit::DistanceJointDesc& desc) {
        desc.spring.spring = m_Spring;
        desc.spring.damper = m_Damper;
        WriteDistances(desc);
        desc.flags |= kit::kDistanceMaxEnabled | kit::kDistanceMinEnabled | kit::kDistanceSpringEnabled;
    });
}

template <class Change> void SpringJoint::ApplyLive(Change const& change)
{
    SetDirty();
    kit::DistanceJointDesc desc;
    // Without a joint the stored field is enough, because Create reads it. Starting from the saved
    // descriptor keeps the settings that the change does not touch.
    if (m_Joint == nullptr || !m_Joint->SaveToDesc(desc))
        return;
    change(desc);
    m_Joint->LoadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    ApplyLive([this](kit::DistanceJointDesc& desc) { desc.spring.spring = m_Spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    ApplyLive([this](kit::DistanceJointDesc& desc) { desc.spring.damper = m_Damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    // Both limits are written again, since a new minimum may pass the maximum and trade places
    // with it.
    ApplyLive([this](kit::DistanceJointDesc& desc) { WriteDistances(desc); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    ApplyLive([this](kit::DistanceJointDesc& desc) { WriteDistances(desc); });
}

template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPreNoAxis(transfer);
    transfer.Transfer(m_Spring, "m_Spring", 2048);
    transfer.Transfer(m_Damper, "m_Damper", 2048);
    transfer.Transfer(m_MinDistance, "m_MinDistance", 2048);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", 2048);
    JointTransferPost(transfer);
}

IMPLEMENT_CLASS(SpringJoint)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)
