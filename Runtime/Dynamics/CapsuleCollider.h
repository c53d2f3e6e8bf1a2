#pragma once

// A capsule collider: radius m_Radius, total height m_Height (caps included) along the local axis
// m_Direction (0 x, 1 y, 2 z), around m_Center. The height takes the y scale and the radius the larger of
// the x and z scales whatever the direction; both are clamped to kMinSize.

#include "Runtime/Dynamics/Collider.h"

#include <utility>

class CapsuleCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    explicit CapsuleCollider(ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void Create() override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;

    // Radius and segment height handed to the kit.
    std::pair<float, float> GetGlobalExtents() const;
    // World pose of the kit capsule (its own axis turned onto the chosen one), without scale.
    Matrix4x4f CalculateTransform() const;
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    Vector3f const& GetCenter() const { return m_Center; }
    void SetCenter(Vector3f const& centre);
    void TransformChanged(int mask);

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};
