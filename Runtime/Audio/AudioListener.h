#pragma once

// The component that places the ears: the first enabled listener in the audio manager's list copies its
// game object's position, velocity and orientation into the one OpenAL listener.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioListener : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(AudioListener, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    explicit AudioListener(ObjectCreationMode mode);
    virtual ~AudioListener() override;

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Update() override;
    virtual void FixedUpdate() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

private:
    void DoUpdate();

    SInt32 m_VelocityUpdateMode;
    ListNode<AudioListener*> m_Node;
    Vector3f m_LastPosition;
};
