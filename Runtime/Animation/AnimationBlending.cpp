// The animation component's binding and blending: the rebind of its states' curves to targets, the
// order of states, per-target weights by layer, the normal and additive blend passes, material
// instances and the change notification of animated transforms.

#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>

namespace
{
// Room for the weights of up to 31 states (the mask form).
int const kMaxMaskStates = 31;

// The ID keeps the raw text pointers, so the clip's strings must outlive any lookup that holds the
// key.
CurveID MakeID(char const* path, int classID, char const* attribute, Object* script)
{
    CurveID id;
    id.path = path;
    id.classID = classID;
    id.attribute = attribute;
    id.script = script;
    return id;
}

// Calls visit(id, curve pointer, key count) for every curve of the clip, in binding order.
template<class Visit>
void ForEachCurve(AnimationClip& clip, Visit visit)
{
    // The curve is passed on as an untyped pointer. The bound kind later tells WriteBlended and
    // BlendAdditive which value type to cast it back to, so each list must keep its matching
    // attribute name.
    for (auto const& record : clip.GetRotationCurves())
        visit(MakeID(record.path.c_str(), ClassID(Transform), "m_LocalRotation", nullptr), &record.curve, record.curve.GetKeyCount());
    for (auto const& record : clip.GetPositionCurves())
        visit(MakeID(record.path.c_str(), ClassID(Transform), "m_LocalPosition", nullptr), &record.curve, record.curve.GetKeyCount());
    for (auto const& record : clip.GetScaleCurves())
        visit(MakeID(record.path.c_str(), ClassID(Transform), "m_LocalScale", nullptr), &record.curve, record.curve.GetKeyCount());
    // Float curves bring their own class, attribute and script, the last turned from an instance
    // ID into a pointer so that it can be compared as part of the key.
    for (auto const& record : clip.GetFloatCurves())
        visit(MakeID(record.path.c_str(), record.classID, record.attribute.c_str(), Object::IDToPointer(record.script.m_InstanceID)),
              &record.curve, record.curve.GetKeyCount());
}

// Sorts higher layers first, and by descending name within a layer. CalculateWeights depends on
// the layer order, as it hands what one layer leaves over to the next.
bool GreaterLayer(AnimationState const* a, AnimationState const* b)
{
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
}

// Guards ValueAt and FirstKey, which index the table without checks. A state with no table, a
// short table or an empty entry does not drive the target.
bool HasCurve(AnimationState const& state, size_t index)
{
    AnimationState::CurveTable const* curves = state.GetCurves();
    return curves != nullptr && index < curves->size() && (*curves)[index] != nullptr;
}

// Weights of the taking-part states, by layer, normalised to sum to 1 (all 0 when they weigh nothing).
void CalculateWeights(Animation::AnimationStates const& states, bool const* takesPart, float* weights)
{
    size_t const count = states.size();
    // The share still free for lower layers. If the top layer weighs 0.25 and the next weighs 1,
    // they get 0.25 and 0.75, and nothing is left for layers below.
    float remaining = 1.0f;
    size_t k = 0;
    while (k < count)
    {
        // One group: consecutive taking-part states of one layer
        while (k < count && !takesPart[k])
            weights[k++] = 0.0f;
        if (k == count)
            break;
        int const layer = states[k]->GetLayer();
        size_t const first = k;
        float sum = 0.0f;
        // States that take no part are stepped over with weight 0 whatever their layer, so they do
        // not split a group.
        for (; k < count && (!takesPart[k] || states[k]->GetLayer() == layer); k++)
        {
            weights[k] = takesPart[k] ? states[k]->GetWeight() : 0.0f;
            sum += weights[k];
        }
        // A sum above 1 is scaled down to the share, while a sum below 1 is left as it is: weights
        // 0.5 and 1.5 with a full share become 0.25 and 0.75.
        float const scale = remaining / std::max(sum, 1.0f);
        for (size_t j = first; j < k; j++)
            weights[j] *= scale;
        // A sum above 1 would push the share below zero, so it is clamped. The negated test also
        // turns a NaN into 0.
        remaining -= remaining * sum;
        if (!(remaining > 0.0f))
            remaining = 0.0f;
    }
    // Fills up whatever the layers left unused: two states of weight 0.2 on one layer total 0.4
    // and end at 0.5 each. The threshold avoids dividing by a total close to zero.
    float total = 0.0f;
    for (size_t j = 0; j < count; j++)
        total += weights[j];
    for (size_t j = 0; j < count; j++)
        weights[j] = total > 0.0001f ? weights[j] / total : 0.0f;
}

// T must be the type the curve was stored with, since the cast from the untyped table entry is
// unchecked, and HasCurve must hold for this index.
template<class T>
T ValueAt(AnimationState const& state, size_t index)
{
    return static_cast<AnimationCurveTpl<T> const*>((*state.GetCurves())[index])->Evaluate(state.GetWrappedTime());
}

// Needs a curve with at least one key; the rebind enters only curves of two keys or more.
template<class T>
T FirstKey(AnimationState const& state, size_t index)
{
    return static_cast<AnimationCurveTpl<T> const*>((*state.GetCurves())[index])->GetKey(0).value;
}

// Blending writes fields through raw addresses, so the component is told afterwards through its
// load hook and marked dirty. Null is accepted because lastWritten starts out null.
void Announce(Object* object)
{
    if (object == nullptr)
        return;
    object->AwakeFromLoad(kDefaultAwakeFromLoad);
    object->SetDirty();
}
} // namespace

// Binding ----------------------------------------------------------------------------------------

void Animation::ObserveBoundTargets(bool observe)
{
    NotificationManager* notifications = GetNotificationManager();
    if (notifications == nullptr)
        return;
    // The previous registration goes first, so repeated rebinds do not pile up observers. It is
    // tracked by a flag because m_BoundCurves may already hold the new targets by now.
    if (m_ObservesTargets)
        notifications->RemoveObserver(Krelo::kDestroyedComponentNotification, this);
    m_ObservesTargets = false;
    if (!observe)
        return;
    for (BoundCurve const& bound : m_BoundCurves)
    {
        if (bound.targetObject == nullptr)
            continue;
        // Passes this as user data, which DidDestroyObjectNotification casts back to reach the
        // component.
        notifications->AddObserver(Krelo::kDestroyedComponentNotification, &Animation::DidDestroyObjectNotification, this,
                                   bound.targetObject);
        m_ObservesTargets = true;
    }
}

void Animation::RebuildStateForEverything()
{
    // 1. Every distinct key of the states' clips.
    CurveIDLookup lookup;
    // Counts distinct keys across all clips, so two states that animate the same value share one
    // bound curve.
    int next = 0;
    for (AnimationState* state : m_AnimationStates)
        if (AnimationClip* clip = state->GetClip())
            ForEachCurve(*clip, [&](CurveID const& id, void const*, int) { InsertCurveIDIntoLookup(id, lookup, next); });

    // 2.-4. Resolve the keys; observe the destruction of the targets.
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    // Without a transform there is no hierarchy to search, so the bindings are emptied. The
    // cleared lookup then makes every find in step 5 miss, and the state tables come out with zero
    // entries.
    if (root != nullptr)
        GetAnimationBinder().BindCurves(lookup, *root, m_BoundCurves, m_BoundMaterials, m_AffectedRootTransforms,
                                        m_TransformChangedMask);
    else
    {
        lookup.clear();
        m_BoundCurves.clear();
        m_AffectedRootTransforms.clear();
        m_TransformChangedMask = 0;
    }
    ObserveBoundTargets(true);

    // 5. Each state's table points at its own curve for every bound target it drives.
    for (AnimationState* state : m_AnimationStates)
    {
        // Sized after compaction, so table index i and m_BoundCurves[i] mean the same target. It
        // runs before the clip check so that a state without a clip gets a table of the new size
        // too.
        state->AllocateCurves(static_cast<int>(m_BoundCurves.size()));
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        ForEachCurve(*clip, [&](CurveID const& id, void const* curve, int keyCount) {
            // A curve of fewer than two keys drives nothing
            if (keyCount < 2)
                return;
            // The walk rebuilds the same keys as step 1, but the lookup now holds the renumbered
            // indices. Keys that did not resolve are no longer found.
            CurveIDLookup::const_iterator const found = lookup.find(id);
            if (found == lookup.end())
                return;
            BoundCurve const& bound = m_BoundCurves[static_cast<size_t>(found->second)];
            int const kind = bound.targetType & kBindKindMask;
            bool const transformKind = kind == kBindTransformRotation || kind == kBindTransformPosition || kind == kBindTransformScale;
            // Lets a state leave out transforms it should not mix. The cast relies on transform
            // kinds having the Transform itself as targetObject.
            if (transformKind && !state->ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                return;
            state->SetCurve(found->second, curve);
        });
    }

    // 6. Masks are computed again at the next blend.
    m_ActiveStateMask = 0;
    // Clears only the rebind bit, so a pending re-sort still reaches Sample.
    m_DirtyMask &= ~kRebind;
}

void Animation::CleanupBoundCurves()
{
    // With nothing bound there are no pointers to drop, and no rebind is requested.
    if (m_BoundCurves.empty() && m_BoundMaterials.empty())
        return;
    // Bound curves and material slots hold raw pointers into components and renderers, so all of
    // them are dropped together. The next Sample sees kRebind and resolves everything again.
    ObserveBoundTargets(false);
    m_BoundCurves.clear();
    m_BoundMaterials.clear();
    m_AffectedRootTransforms.clear();
    m_DirtyMask |= kRebind;
}

// Drops every binding, not just those of the destroyed object, so no curve keeps an address inside
// it.
void Animation::DidDestroyObjectNotification(Object*, void* userData)
{
    static_cast<Animation*>(userData)->CleanupBoundCurves();
}

// Sampling ---------------------------------------------------------------------------------------

void Animation::Sample()
{
    // 1. Rebind and re-sort when asked.
    if ((m_DirtyMask & kRebind) != 0)
        RebuildStateForEverything();
    // Sorting after the rebind is fine because each state carries its own curve table; only masks
    // depend on a state's position.
    if ((m_DirtyMask & kResort) != 0)
        SortAnimationStates();
    // 2. Nothing bound, nothing to write.
    if (m_BoundCurves.empty())
        return;
    // 3.-5. The normal blend, the additive blend, the notification.
    if (m_AnimationStates.size() <= static_cast<size_t>(kMaxMaskStates))
        BlendOptimized();
    else
        BlendGeneric();
    // Runs after the normal blend because it takes the values now in the targets as its base.
    BlendAdditive();
    // Comes last so that the transforms are announced once, with both passes already written.
    SendTransformChangedToCachedTransform();
}

void Animation::SortAnimationStates()
{
    std::stable_sort(m_AnimationStates.begin(), m_AnimationStates.end(), GreaterLayer);
    m_DirtyMask &= ~kResort;
    // Bit k of a mask stands for the state at position k, so a new order makes the stored masks
    // meaningless. Zero forces them to be rebuilt once any state is in use.
    m_ActiveStateMask = 0;
}

void Animation::RebuildBoundStateMask()
{
    // Beyond this count the states do not fit the mask, and BlendGeneric works without one.
    if (m_AnimationStates.size() > static_cast<size_t>(kMaxMaskStates))
        return;
    int mask = 0;
    for (size_t k = 0; k < m_AnimationStates.size(); k++)
        if (m_AnimationStates[k]->ShouldUse() && m_AnimationStates[k]->GetBlendMode() == AnimationState::kBlend)
            mask |= 1 << k;
    // The per-target masks depend on the set of states in use and on their tables. A rebind or
    // sort resets m_ActiveStateMask, so an equal nonzero mask means they still hold.
    if (mask == m_ActiveStateMask)
        return;
    m_ActiveStateMask = mask;
    for (size_t i = 0; i < m_BoundCurves.size(); i++)
    {
        // With states 0 and 2 in use the mask is 5; a target that only state 2 has a curve for
        // gets 4, and one that neither drives gets 0 and is skipped.
        int curveMask = 0;
        for (size_t k = 0; k < m_AnimationStates.size(); k++)
            if ((mask & (1 << k)) != 0 && HasCurve(*m_AnimationStates[k], i))
                curveMask |= 1 << k;
        m_BoundCurves[i].stateMask = curveMask;
    }
}

Krelo::Material* Animation::GetInstantiatedMaterial(BoundMaterial& bound)
{
    // The instance is kept in the slot, so several curves on one material share it. A null outcome
    // is not stored and is tried again on the next call.
    if (bound.instance != nullptr)
        return bound.instance;
    // A slot beyond the renderer's materials has nothing to animate: no instance is made for it
    if (bound.renderer == nullptr || bound.materialIndex >= bound.renderer->GetMaterialCount())
        return nullptr;
    Krelo::Material* material = bound.renderer->GetMaterial(bound.materialIndex);
    if (material == nullptr)
        return nullptr;
    Krelo::Material* instance = Krelo::Material::GetInstantiatedMaterial(material, *bound.renderer);
    // The renderer is touched only when a different material came back; one that is already an
    // instance stays in place.
    if (instance != material)
        bound.renderer->SetMaterial(instance, bound.materialIndex);
    bound.instance = instance;
    return instance;
}

// Writes the weighted sum of the contributing states to one target. Both callers set
// contributes[k] only where state k has a curve at curveIndex, which ValueAt relies on. The same
// lastWritten must be passed through the whole pass and announced once more at its end.
void Animation::WriteBlended(BoundCurve& bound, int curveIndex, float const* weights, bool const* contributes,
                             Object*& lastWritten)
{
    size_t const i = static_cast<size_t>(curveIndex);
    size_t const count = m_AnimationStates.size();
    int const kind = bound.targetType & kBindKindMask;
    auto floatSum = [&]() {
        float s = 0.0f;
        for (size_t k = 0; k < count; k++)
            if (contributes[k])
                s += weights[k] * ValueAt<float>(*m_AnimationStates[k], i);
        return s;
    };
    switch (kind)
    {
    case kBindTransformRotation:
    {
        // Starts at zero, so the first rotation's dot product is 0 and it goes in with its own
        // sign.
        Quaternionf a(0.0f, 0.0f, 0.0f, 0.0f);
        for (size_t k = 0; k < count; k++)
        {
            if (!contributes[k])
                continue;
            Quaternionf const v = ValueAt<Quaternionf>(*m_AnimationStates[k], i);
            // A quaternion and its negative are the same rotation. Flipping those that point away
            // from the running sum keeps them from cancelling out and blends along the shorter
            // way; the sum is normalised when stored.
            float const w = Dot(v, a) < 0.0f ? -weights[k] : weights[k];
            a = Quaternionf(a.x + v.x * w, a.y + v.y * w, a.z + v.z * w, a.w + v.w * w);
        }
        *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeSafe(a);
        break;
    }
    case kBindTransformPosition:
    case kBindTransformScale:
    {
        Vector3f s(0.0f, 0.0f, 0.0f);
        for (size_t k = 0; k < count; k++)
            if (contributes[k])
                s += ValueAt<Vector3f>(*m_AnimationStates[k], i) * weights[k];
        *static_cast<Vector3f*>(bound.targetPtr) = s;
        // The transform keeps a type that depends on its scale, so it is recalculated after the
        // direct write.
        if (kind == kBindTransformScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        break;
    }
    case kBindFloat:
    case kBindFloatToBool:
    {
        float const s = floatSum();
        // Bools are blended as floats and then tested against zero with a small margin: a true
        // curve at weight 0.25 sums to 0.25 and still writes 1.
        if (kind == kBindFloat)
            *static_cast<float*>(bound.targetPtr) = s;
        else
            *static_cast<UInt8*>(bound.targetPtr) = s > 0.001f || s < -0.001f;
        // Fields of one component are bound together: tell each component once
        if (bound.targetObject != lastWritten)
        {
            // The component before this one is complete once the target object changes, so it is
            // announced now and the new one remembered.
            Announce(lastWritten);
            lastWritten = bound.targetObject;
        }
        break;
    }
    default:
    {
        // For material kinds targetPtr is a slot number in m_BoundMaterials, not an address.
        size_t const slot = static_cast<size_t>(reinterpret_cast<intptr_t>(bound.targetPtr));
        Krelo::Material* material = slot < m_BoundMaterials.size() ? GetInstantiatedMaterial(m_BoundMaterials[slot]) : nullptr;
        if (material == nullptr)
            break;
        Glazewerk::FastPropertyName name;
        // Unpacks what the binder stored: type 0x20000057 gives name index 5 and component 2.
        name.index = MaterialBindingName(bound.targetType);
        int const component = MaterialBindingComponent(bound.targetType);
        float const s = floatSum();
        if (kind == kBindMaterialFloat)
            material->SetFloat(name, s);
        else if (kind == kBindMaterialColor)
            material->SetColorIndexed(name, component, s);
        else if (kind == kBindMaterialTextureRotation)
            material->SetTextureRotation(name, s);
        else if (kind == kBindMaterialTextureScaleOffset)
            material->SetTextureScaleAndOffsetIndexed(name, component, s);
        break;
    }
    }
}

void Animation::BlendOptimized()
{
    // 1. The states in use.
    RebuildBoundStateMask();
    // With no normal state in use the targets keep their present values.
    if (m_ActiveStateMask == 0)
        return;
    // 2. Weights are computed again only when the state mask changes from one target to the next.
    size_t const count = m_AnimationStates.size();
    // The fixed arrays are large enough because Sample takes this path only for up to
    // kMaxMaskStates states.
    float weights[kMaxMaskStates];
    bool contributes[kMaxMaskStates];
    // Masks use bits 0 to 30 and so are never negative; -1 matches none of them and forces a
    // calculation for the first driven target.
    int weightsMask = -1;
    Object* lastWritten = nullptr;
    for (size_t i = 0; i < m_BoundCurves.size(); i++)
    {
        BoundCurve& bound = m_BoundCurves[i];
        if (bound.stateMask == 0)
            continue;
        // Targets with masks 3, 3 and 1 in a row cost two calculations, not three.
        if (bound.stateMask != weightsMask)
        {
            for (size_t k = 0; k < count; k++)
                contributes[k] = (bound.stateMask & (1 << k)) != 0;
            CalculateWeights(m_AnimationStates, contributes, weights);
            weightsMask = bound.stateMask;
        }
        WriteBlended(bound, static_cast<int>(i), weights, contributes, lastWritten);
    }
    // 3. The last component written is told too.
    Announce(lastWritten);
}

// Does the work of BlendOptimized for any number of states by deciding afresh for each target
// which states take part, at the cost of calculating the weights every time.
void Animation::BlendGeneric()
{
    size_t const count = m_AnimationStates.size();
    std::vector<float> weights(count);
    // Plain bool arrays are used because std::vector<bool> packs its elements and cannot supply
    // the bool pointer that CalculateWeights and WriteBlended take.
    std::unique_ptr<bool[]> takesPart(new bool[count]);
    std::unique_ptr<bool[]> contributes(new bool[count]);
    Object* lastWritten = nullptr;
    for (size_t i = 0; i < m_BoundCurves.size(); i++)
    {
        for (size_t k = 0; k < count; k++)
        {
            AnimationState const& state = *m_AnimationStates[k];
            takesPart[k] = state.ShouldUse() && state.GetBlendMode() == AnimationState::kBlend && HasCurve(state, i);
        }
        CalculateWeights(m_AnimationStates, takesPart.get(), weights.data());
        bool any = false;
        for (size_t k = 0; k < count; k++)
        {
            // States with next to no weight are not evaluated, and a target left with none is not
            // written at all.
            contributes[k] = takesPart[k] && weights[k] > 0.0001f;
            any = any || contributes[k];
        }
        if (any)
            WriteBlended(m_BoundCurves[i], static_cast<int>(i), weights.data(), contributes.get(), lastWritten);
    }
    Announce(lastWritten);
}

void Animation::BlendAdditive()
{
    // 1. Only when some additive state is in use.
    bool anyAdditive = false;
    for (AnimationState* state : m_AnimationStates)
        anyAdditive = anyAdditive || (state->ShouldUse() && state->GetBlendMode() == AnimationState::kAdditive);
    if (!anyAdditive)
        return;
    // 2. Each transform target adds every additive state's motion relative to its first key.
    for (size_t i = 0; i < m_BoundCurves.size(); i++)
    {
        BoundCurve& bound = m_BoundCurves[i];
        int const kind = bound.targetType & kBindKindMask;
        if (kind != kBindTransformRotation && kind != kBindTransformPosition && kind != kBindTransformScale)
            continue;
        // Only the variable that matches the kind is loaded from the target; the other holds a
        // neutral value and is not used.
        Quaternionf r = kind == kBindTransformRotation ? *static_cast<Quaternionf*>(bound.targetPtr) : Quaternionf::identity();
        Vector3f p = kind != kBindTransformRotation ? *static_cast<Vector3f*>(bound.targetPtr) : Vector3f(0.0f, 0.0f, 0.0f);
        bool contributed = false;
        for (AnimationState* state : m_AnimationStates)
        {
            if (!state->ShouldUse() || state->GetBlendMode() != AnimationState::kAdditive || !HasCurve(*state, i))
                continue;
            // Additive weights are clamped one by one and not shared out between layers, so a
            // weight of 2 counts as 1 and several states can each add in full.
            float const w = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
            if (!(w > 0.0001f))
                continue;
            contributed = true;
            // The conjugate of the first key times the current value is the turn made since the
            // start; w scales it from no turn to all of it. Vectors add their difference: from 1
            // to 3 at weight 0.5 adds 1. Scale is added as well, not multiplied. Rotations
            // multiply on the right, so their result depends on state order.
            if (kind == kBindTransformRotation)
                r = r * Lerp(Quaternionf::identity(), Conjugate(FirstKey<Quaternionf>(*state, i)) * ValueAt<Quaternionf>(*state, i), w);
            else
                p += (ValueAt<Vector3f>(*state, i) - FirstKey<Vector3f>(*state, i)) * w;
        }
        // 3. Written only when some state added to it.
        if (!contributed)
            continue;
        // Normalised once here, after the products of all states.
        if (kind == kBindTransformRotation)
            *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeSafe(r);
        else
        {
            *static_cast<Vector3f*>(bound.targetPtr) = p;
            if (kind == kBindTransformScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        }
    }
}

void Animation::SendTransformChangedToCachedTransform()
{
    // Bit 16 makes kinematic bodies move to the new pose rather than jump there
    int const mask = m_TransformChangedMask | (m_AnimatePhysics ? 16 : 0);
    // Only the topmost driven transforms get a call, each with the union of all change bits, even
    // if its own subtree had just one kind of change.
    for (Transform* root : m_AffectedRootTransforms)
        root->SendTransformChanged(mask);
}
