#pragma once

// The asset of keyframed curves addressed by a path below the animated object: one rotation, position
// and scale curve per transform path, and float curves addressed by path, class, attribute and script;
// a sample rate and events sorted by time. The states that play a clip are told whenever it changes.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>
#include <utility>
#include <vector>

class AnimationState;

// A reference to the script asset a float curve drives, stored as "PPtr<MonoScript>" (the script host
// sits above this library, so the reference is held by instance ID).
struct ScriptAssetReference
{
    static constexpr bool kIsPersistentReference = true;
    SInt32 m_InstanceID = 0;

    static char const* GetTypeString() { return "PPtr<MonoScript>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        pptr_detail::TransferReferenceWords(m_InstanceID, transfer);
    }
    void RemapInstanceID(RemapPPtrTransfer& transfer);
    bool operator==(ScriptAssetReference const& other) const { return m_InstanceID == other.m_InstanceID; }
};

class AnimationClip : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(AnimationClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    // Curves stored before their path (their order in memory is the other way round).
    struct QuaternionCurve
    {
        std::string path;
        AnimationCurveQuat curve;
        static char const* GetTypeString() { return "QuaternionCurve"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct Vector3Curve
    {
        std::string path;
        AnimationCurveVec3 curve;
        static char const* GetTypeString() { return "Vector3Curve"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct FloatCurve
    {
        std::string path;
        std::string attribute;
        int classID = 0;
        ScriptAssetReference script;
        AnimationCurve curve;
        static char const* GetTypeString() { return "FloatCurve"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef List UserList;
    // Called with the clip and its users after loading and changes, and with a null clip on destruction.
    typedef void DidModifyClipCallback(AnimationClip* clip, UserList& users);

    explicit AnimationClip(ObjectCreationMode mode);
    ~AnimationClip() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The key range over every curve and the first and last events; (+infinity, −infinity) when empty.
    std::pair<float, float> GetRange() const;
    std::pair<float, float> GetPlayableRange() const;
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }

    // Adds, replaces, merges a component of, or (curve null) removes a curve.
    void SetCurve(std::string const& path, int classID, ScriptAssetReference script, std::string const& property,
                  AnimationCurve const* curve);
    void ClearCurves();
    void EnsureQuaternionContinuity();
    // Inserts a copy before the first event whose time is not less than its own.
    void AddEvent(AnimationEvent const& event);

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    QuaternionCurves const& GetRotationCurves() const { return m_RotationCurves; }
    Vector3Curves const& GetPositionCurves() const { return m_PositionCurves; }
    Vector3Curves const& GetScaleCurves() const { return m_ScaleCurves; }
    FloatCurves const& GetFloatCurves() const { return m_FloatCurves; }
    Events const& GetEvents() const { return m_Events; }
    UserList& GetUsers() { return m_AnimationStates; }

    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

private:
    void NotifyUsers(AnimationClip* clip);
    // A transform curve property; false when nothing changed (or an error was logged).
    bool SetTransformCurve(std::string const& path, std::string const& property, AnimationCurve const* curve);

    // Nodes of the states that play this clip.
    UserList m_AnimationStates;
    float m_SampleRate = 60.0f;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
};

// Cuts every curve of the clip to the frames between firstFrame and lastFrame (either order), with a
// looping frame when asked; events are not cut.
void ClipAnimation(AnimationClip& clip, int firstFrame, int lastFrame, bool addLoopFrame);

template<class TransferFunction>
void AnimationClip::QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void AnimationClip::Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void AnimationClip::FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
}
