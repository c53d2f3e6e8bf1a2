#pragma once

// A raycast collider: one segment from m_Center down the local negative y axis over m_Length, made as a
// kit capsule of almost no radius (0.05 for a trigger) whose axis runs downwards from the centre. The
// length takes the y scale alone; the pose offset (half the length below the centre) is not scaled.

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    explicit RaycastCollider(ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void Create() override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;

    // Kit capsule height: max(|m_Length × scale y|, kMinSize).
    float GetGlobalLength() const;
    // World pose of the kit capsule.
    Matrix4x4f CalculateTransform() const;
    float GetLength() const { return m_Length; }
    void SetLength(float length);
    Vector3f const& GetCenter() const { return m_Center; }
    void SetCenter(Vector3f const& centre);
    void TransformChanged(int mask);

private:
    Vector3f m_Center;
    float m_Length;
};
