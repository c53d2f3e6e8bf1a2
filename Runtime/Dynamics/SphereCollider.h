#pragma once

// A sphere collider: a kit sphere of m_Radius around m_Center, scaled by the largest absolute component of
// the Transform's lossy world scale; radii below kMinSize become kMinSize.

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    explicit SphereCollider(ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Create() override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;

    float GetScaledRadius() const;
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    Vector3f const& GetCenter() const { return m_Center; }
    void SetCenter(Vector3f const& centre);
    void TransformChanged(int mask);

private:
    float m_Radius;
    Vector3f m_Center;
};
