#pragma once

// A box collider: a kit box of m_Size (full edge lengths, local space) around m_Center, scaled by the
// Transform's lossy world scale. Edges below kMinSize (and negative ones) are clamped to kMinSize.

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    explicit BoxCollider(ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void Create() override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;

    Vector3f GetGlobalExtents() const;
    Vector3f const& GetSize() const { return m_Size; }
    void SetSize(Vector3f const& size);
    Vector3f const& GetCenter() const { return m_Center; }
    void SetCenter(Vector3f const& centre);
    void TransformChanged(int mask);

private:
    Vector3f m_Center;
    Vector3f m_Size;
};
