#pragma once

// Holds its body rigidly to the connected body, or to the world, at the pose they had when the kit joint
// was made: a kit six-degree joint with every motion locked. Anchor and axis are not stored.

#include "Runtime/Dynamics/Joint.h"

class FixedJoint : public Joint
{
public:
    REGISTER_DERIVED_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    explicit FixedJoint(ObjectCreationMode mode);

    void SetAxis(Vector3f const& axis) override;
    void SetAnchor(Vector3f const& anchor) override;
    void Create() override;
};
