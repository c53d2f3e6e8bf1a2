// Physic material: the asset's kit material, its values, the default copy and per-owner instances.

#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Platform/PhysicsKit/PhysicsScene.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// Keeps a material's values in its kit material rather than in the object: an edit saves the kit's
// description, changes a field and loads the description back. The second friction direction is
// the exception, held here as given and passed to the kit at unit length. When the material is the
// manager's cached default, RefreshDefault also copies its description into the kit's material 0.
// The kit material can be null when there is no scene, so the methods test for it before use. The
// description built here serves Reset and stored values that are not finite.
kit::MaterialDesc ResetDesc()
{
    kit::MaterialDesc desc;
    desc.dynamicFriction = 0.4f;
    desc.staticFriction = 0.4f;
    return desc;
}
} // namespace

// The kit material starts with the values of a plain MaterialDesc; the 0.4 frictions come only
// with Reset. Without a scene the index stays 0, but the material is still registered with the
// manager.
PhysicMaterial::PhysicMaterial(ObjectCreationMode mode)
    : NamedObject(mode), m_FrictionDirection2(0.0f, 0.0f, 0.0f), m_MaterialIndex(0), m_Material(nullptr), m_Owner(0)
{
    if (kit::Scene* scene = GetDynamicsScene())
    {
        m_Material = scene->CreateMaterial(kit::MaterialDesc());
        if (m_Material != nullptr)
            m_MaterialIndex = m_Material->GetMaterialIndex();
    }
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RegisterMaterial(*this);
}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseKitMaterial();
}

// The scene is looked up at the time of release; if it has gone, the pointer is only forgotten.
// Clearing the pointer makes a second call harmless, as when the destructor follows an explicit
// release.
void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_Material != nullptr && GetDynamicsScene() != nullptr)
        GetDynamicsScene()->ReleaseMaterial(*m_Material);
    m_Material = nullptr;
    m_MaterialIndex = 0;
}

// The index is read again because the new scene may number its materials differently.
void PhysicMaterial::RecreateKitMaterial(kit::MaterialDesc const& desc)
{
    ReleaseKitMaterial();
    kit::Scene* scene = GetDynamicsScene();
    m_Material = scene != nullptr ? scene->CreateMaterial(desc) : nullptr;
    m_MaterialIndex = m_Material != nullptr ? m_Material->GetMaterialIndex() : 0;
}

// The whole description is replaced, combine modes and bounciness included. AwakeFromLoad then
// passes the cleared direction to the kit and refreshes material 0 if this is the default.
void PhysicMaterial::Reset()
{
    Super::Reset();
    if (m_Material != nullptr)
        m_Material->LoadFromDesc(ResetDesc());
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

// The direction must reach the kit material first: RefreshDefault copies from there, and would
// otherwise give material 0 the old direction.
void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateFrictionDirection2();
    RefreshDefault();
}

void PhysicMaterial::RefreshDefault() const
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this)
        CopyMaterialToDefault();
}

// Material 0 receives a copy of the values, not a link, so a later change here needs another call
// to reach it.
void PhysicMaterial::CopyMaterialToDefault() const
{
    kit::Scene* scene = GetDynamicsScene();
    if (m_Material == nullptr || scene == nullptr)
        return;
    kit::MaterialDesc desc;
    m_Material->SaveToDesc(desc);
    scene->GetMaterialFromIndex(0)->LoadFromDesc(desc);
}

// Starts from the saved description so that frictions and combine modes survive the load at the
// end.
void PhysicMaterial::UpdateFrictionDirection2()
{
    if (m_Material == nullptr)
        return;
    kit::MaterialDesc desc;
    m_Material->SaveToDesc(desc);
    float const length = Magnitude(m_FrictionDirection2);
    // A direction shorter than 0.1 counts as none, which also keeps a zero length out of the
    // division. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    if (length < 0.1f)
    {
        desc.dirOfAnisotropy = Vector3f(0.0f, 0.0f, 0.0f);
        // Clears this one bit and leaves the other flags as they are.
        desc.flags &= ~static_cast<unsigned>(kit::kMaterialAnisotropic);
    }
    else
    {
        desc.dirOfAnisotropy = m_FrictionDirection2 / length;
        desc.flags |= kit::kMaterialAnisotropic;
    }
    m_Material->LoadFromDesc(desc);
}

namespace
{
// The field is chosen by a pointer to member, so the float getters share one null test.
float ReadDesc(kit::Material const* material, float kit::MaterialDesc::*field)
{
    return material != nullptr ? material->GetDesc().*field : 0.0f;
}
} // namespace

// The common path of the single-value setters. apply is a plain function pointer, so the lambdas
// passed in cannot capture and receive the value as an argument. The object is marked dirty even
// without a kit material.
void PhysicMaterial::Change(void (*apply)(kit::MaterialDesc&, float), float value, bool refreshDefault)
{
    SetDirty();
    if (m_Material == nullptr)
        return;
    kit::MaterialDesc desc;
    m_Material->SaveToDesc(desc);
    apply(desc, value);
    m_Material->LoadFromDesc(desc);
    if (refreshDefault)
        RefreshDefault();
}

float PhysicMaterial::GetDynamicFriction() const
{
    return ReadDesc(m_Material, &kit::MaterialDesc::dynamicFriction);
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    // A value that fails the check neither reaches the kit nor marks the object dirty; the other
    // float setters work the same way.
    if (CheckFiniteArgument(value, "PhysicMaterial.dynamicFriction"))
        Change([](kit::MaterialDesc& d, float v) { d.dynamicFriction = v; }, value, false);
}

float PhysicMaterial::GetStaticFriction() const
{
    return ReadDesc(m_Material, &kit::MaterialDesc::staticFriction);
}

void PhysicMaterial::SetStaticFriction(float value)
{
    if (CheckFiniteArgument(value, "PhysicMaterial.staticFriction"))
        Change([](kit::MaterialDesc& d, float v) { d.staticFriction = v; }, value, false);
}

float PhysicMaterial::GetBouncyness() const
{
    return ReadDesc(m_Material, &kit::MaterialDesc::restitution);
}

void PhysicMaterial::SetBouncyness(float value)
{
    if (CheckFiniteArgument(value, "PhysicMaterial.bouncyness"))
        Change([](kit::MaterialDesc& d, float v) { d.restitution = v; }, value, true);
}

float PhysicMaterial::GetDynamicFriction2() const
{
    return ReadDesc(m_Material, &kit::MaterialDesc::dynamicFrictionV);
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    if (CheckFiniteArgument(value, "PhysicMaterial.dynamicFriction2"))
        Change([](kit::MaterialDesc& d, float v) { d.dynamicFrictionV = v; }, value, true);
}

float PhysicMaterial::GetStaticFriction2() const
{
    return ReadDesc(m_Material, &kit::MaterialDesc::staticFrictionV);
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    if (CheckFiniteArgument(value, "PhysicMaterial.staticFriction2"))
        Change([](kit::MaterialDesc& d, float v) { d.staticFrictionV = v; }, value, true);
}

int PhysicMaterial::GetFrictionCombine() const
{
    return m_Material != nullptr ? m_Material->GetDesc().frictionCombineMode : 0;
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    // The mode travels through Change as a float and is cast back; small integers survive this
    // exactly, so 3 becomes 3.0 and then 3 again.
    Change([](kit::MaterialDesc& d, float v) { d.frictionCombineMode = static_cast<int>(v); }, static_cast<float>(mode),
           true);
}

int PhysicMaterial::GetBounceCombine() const
{
    return m_Material != nullptr ? m_Material->GetDesc().restitutionCombineMode : 0;
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    Change([](kit::MaterialDesc& d, float v) { d.restitutionCombineMode = static_cast<int>(v); },
           static_cast<float>(mode), true);
}

void PhysicMaterial::SetFrictionDirection2(Vector3f const& direction)
{
    if (!CheckFiniteArgument(direction, "PhysicMaterial.frictionDirection2"))
        return;
    // Stored unnormalised, so the getter returns what was set. It must be stored before the
    // update, which reads the field.
    m_FrictionDirection2 = direction;
    UpdateFrictionDirection2();
    RefreshDefault();
    SetDirty();
}

// Passing the returned instance back with the same owner returns it again, so repeated calls make
// one copy; another owner gets a copy of its own.
PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, Object& owner)
{
    if (material != nullptr && material->m_Owner == owner.GetInstanceID())
        return material;
    PhysicMaterial* instance = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    // If no object can be produced, the caller goes on with the original, which may be null.
    if (instance == nullptr)
        return material;
    if (material == nullptr)
    {
        instance->Reset();
        instance->SetName("Default (Instance)");
    }
    else
    {
        instance->SetName(material->GetName() + " (Instance)");
        if (material->m_Material != nullptr && instance->m_Material != nullptr)
        {
            kit::MaterialDesc desc;
            material->m_Material->SaveToDesc(desc);
            instance->m_Material->LoadFromDesc(desc);
        }
        instance->m_FrictionDirection2 = material->m_FrictionDirection2;
        // Gives the copied direction to the instance's kit material.
        instance->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Set last and not part of Transfer, so ownership is not stored with the material.
    instance->m_Owner = owner.GetInstanceID();
    return instance;
}

// The description carries the values between the kit material and the stored data. It is filled
// first so that writing stores the live values and reading keeps the fields that are not
// transferred, such as the flags.
template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    kit::MaterialDesc desc;
    if (m_Material != nullptr)
        m_Material->SaveToDesc(desc);
    transfer.Transfer(desc.dynamicFriction, "dynamicFriction");
    transfer.Transfer(desc.staticFriction, "staticFriction");
    // The stored names differ from the kit's field names; existing data is found by the stored
    // ones.
    transfer.Transfer(desc.restitution, "bouncyness");
    transfer.Transfer(desc.frictionCombineMode, "frictionCombine");
    transfer.Transfer(desc.restitutionCombineMode, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(desc.dynamicFrictionV, "dynamicFriction2");
    transfer.Transfer(desc.staticFrictionV, "staticFriction2");
    if constexpr (TransferFunction::ReadsData())
    {
        // One bad number discards the whole set: a friction of 0.9 stored beside a NaN bounciness
        // comes back as 0.4. The combine modes are integers and need no test.
        float const values[] = {desc.dynamicFriction, desc.staticFriction, desc.restitution, desc.dynamicFrictionV,
                                desc.staticFrictionV, m_FrictionDirection2.x, m_FrictionDirection2.y,
                                m_FrictionDirection2.z};
        bool finite = true;
        for (float v : values)
            finite = finite && std::isfinite(v);
        if (!finite)
        {
            ErrorStringObject("PhysicMaterial: stored values are not finite; the defaults are used", this);
            desc = ResetDesc();
            m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
        }
        // The direction just read is still only in its field here; AwakeFromLoad passes it on to
        // the kit.
        if (m_Material != nullptr)
            m_Material->LoadFromDesc(desc);
    }
}

IMPLEMENT_CLASS(PhysicMaterial)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
