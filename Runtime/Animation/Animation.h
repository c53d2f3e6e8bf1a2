#pragma once

// The animation component: plays clips on the hierarchy below its game object. It keeps a clip list
// and a default clip, makes one state per clip, and lets scripts play, cross-fade, blend and queue
// them by name. While registered with the animation manager it is advanced once per frame (or per
// fixed step when it animates physics): states advance and fire their events, fades and the queue
// run, and the states in use are blended into the bound transforms, fields and material properties.

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"

#include <list>
#include <set>
#include <string>
#include <vector>

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;
namespace Krelo
{
class Material;
}

class Animation : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::vector<AnimationState*> AnimationStates;
    typedef std::vector<PPtr<AnimationClip>> Animations;

    enum PlayMode
    {
        kStopSameLayer = 0,
        kPlayQueuedDeprecated = 1,
        kStopAll = 4
    };
    enum QueueMode
    {
        kCompleteOthers = 0,
        kPlayNow = 2
    };
    enum DirtyBits
    {
        kRebind = 1,
        kResort = 2
    };

    struct QueuedAnimation
    {
        int mode;
        int queue;
        float fadeTime;
        AnimationState* state;
    };

    explicit Animation(ObjectCreationMode mode);
    ~Animation() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Activate() override;
    void Deactivate(Krelo::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Playing.
    bool Play(int mode);
    bool Play(std::string const& name, int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(std::string const& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode);
    void Blend(std::string const& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(std::string const& name, float fadeLength, int queueMode, int mode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int mode);
    void Stop();
    void Stop(std::string const& name);
    void Rewind();
    void Rewind(std::string const& name);
    bool IsPlaying();
    bool IsPlaying(std::string const& name);
    bool IsPlayingLayer(int layer);
    void SyncLayer(int layer);

    // Clips and states.
    void AddClip(AnimationClip& clip, std::string const& name, int firstFrame, int lastFrame, bool addLoopFrame);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(std::string const& name);
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }
    Animations const& GetClips() const { return m_Animations; }
    AnimationState* GetState(std::string const& name);
    AnimationState* GetState(AnimationClip* clip);
    AnimationState* GetState(AnimationState* state);
    int GetAnimationStateCount();
    AnimationStates const& GetStates() const { return m_AnimationStates; }
    AnimationClip* GetClip() const;
    void SetClip(PPtr<AnimationClip> clip);
    void SetClips(Animations const& clips);

    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play);

    // Visibility culling: a renderer switches it on and reports its visibility.
    void SetUseVisibilityCulling();
    void SetVisible(bool visible);
    int GetVisibleRendererCount() const { return m_VisibleRendererCount; }

    // The per-advance step, at the given game time.
    void UpdateAnimation(double time);
    // Samples every state now into the bound targets.
    void Sample();

    // Bindings, exposed for inspection.
    std::vector<BoundCurve> const& GetBoundCurves() const { return m_BoundCurves; }
    std::vector<BoundMaterial> const& GetBoundMaterials() const { return m_BoundMaterials; }
    std::vector<Transform*> const& GetAffectedRootTransforms() const { return m_AffectedRootTransforms; }
    int GetTransformChangedMask() const { return m_TransformChangedMask; }

    // Membership in one of the animation manager's lists.
    ListNode<Animation*>& GetManagerNode() { return m_AnimationManagerNode; }

private:
    void BuildAnimationStates();
    // The first state that matches, after building the states.
    template<class Predicate> AnimationState* FindState(Predicate matches);
    void ReleaseAnimationStates();
    void RemoveState(size_t index);
    AnimationState* CloneAnimation(AnimationState& state);
    void SyncLayerTime(int layer);
    void CleanupBoundCurves();
    static void DidDestroyObjectNotification(Object* target, void* userData);
    void RebuildStateForEverything();
    void SortAnimationStates();
    void RebuildBoundStateMask();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();
    void SendTransformChangedToCachedTransform();
    Krelo::Material* GetInstantiatedMaterial(BoundMaterial& bound);
    void WriteBlended(BoundCurve& bound, int curveIndex, float const* weights, bool const* contributes,
                      Object*& lastWritten);
    void ObserveBoundTargets(bool observe);

    int m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    int m_VisibleRendererCount;
    std::vector<Transform*> m_AffectedRootTransforms;
    int m_TransformChangedMask;
    std::vector<BoundCurve> m_BoundCurves;
    std::vector<BoundMaterial> m_BoundMaterials;
    AnimationStates m_AnimationStates;
    int m_ActiveStateMask;
    int m_DirtyMask;
    ListNode<Animation*> m_AnimationManagerNode;
    std::set<int> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    std::list<QueuedAnimation> m_Queued;
    bool m_ObservesTargets;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Animation, "m_Animation", kSimpleEditorMask);
    transfer.Transfer(m_Animations, "m_Animations", kSimpleEditorMask);
    transfer.Transfer(m_WrapMode, "m_WrapMode", kSimpleEditorMask);
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kSimpleEditorMask);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
}
