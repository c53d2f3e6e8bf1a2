#pragma once

// Keeps the joint's anchor on its body within a distance range of the same point carried by the connected
// body (or the world), with a spring and damper on the distance: a kit distance joint with its maximum,
// minimum and spring all on. Both points start at one world anchor, so the distance starts at 0.

#include "Runtime/Dynamics/Joint.h"

class SpringJoint : public Joint
{
public:
    REGISTER_DERIVED_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    explicit SpringJoint(ObjectCreationMode mode);

    void Reset() override;
    void SetAxis(Vector3f const& axis) override;
    void SetAnchor(Vector3f const& anchor) override;
    void Create() override;

    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }

private:
    // The range in order: the smaller distance is the minimum.
    void WriteDistances(kit::DistanceJointDesc& desc) const;
    template <class Change> void ApplyLive(Change const& change);

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};
