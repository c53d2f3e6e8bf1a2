#pragma once

// A physic material: the surface of colliders (friction, bounciness, their combine modes, a second friction
// direction). Each owns one kit material in the active scene for its whole life; colliders refer to it by
// the kit's material index. The manager's default material is copied into the kit's material 0.

#include "Platform/PhysicsKit/PhysicsMaterial.h"
#include "Runtime/Serialize/NamedObject.h"

class PhysicMaterial : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    explicit PhysicMaterial(ObjectCreationMode mode);
    ~PhysicMaterial() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    float GetDynamicFriction() const;
    void SetDynamicFriction(float value);
    float GetStaticFriction() const;
    void SetStaticFriction(float value);
    float GetBouncyness() const;
    void SetBouncyness(float value);
    float GetDynamicFriction2() const;
    void SetDynamicFriction2(float value);
    float GetStaticFriction2() const;
    void SetStaticFriction2(float value);
    int GetFrictionCombine() const;
    void SetFrictionCombine(int mode);
    int GetBounceCombine() const;
    void SetBounceCombine(int mode);
    Vector3f const& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(Vector3f const& direction);

    // The kit material index colliders use; 0 without a kit.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    kit::Material* GetKitMaterial() const { return m_Material; }
    void CopyMaterialToDefault() const;
    void UpdateFrictionDirection2();
    // Scene recreation: the kit material released and forgotten before its scene goes, then a new kit
    // material with the given values in the new scene.
    void ReleaseKitMaterial();
    void RecreateKitMaterial(kit::MaterialDesc const& desc);

    // This owner's own copy of a material (null: a reset material named "Default (Instance)").
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, Object& owner);

private:
    void Change(void (*apply)(kit::MaterialDesc&, float), float value, bool refreshDefault);
    void RefreshDefault() const;

    Vector3f m_FrictionDirection2;
    int m_MaterialIndex;
    kit::Material* m_Material;
    SInt32 m_Owner;
};
