// The audio listener component.

#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <AL/al.h>

namespace
{
// The square of 1000 units per second, so no square root is needed. With an inverse step of 50, a
// move of 20 units gives exactly 1000 and is kept, while 21 gives 1050 and is sent as zero.
float const kMaxSqrListenerVelocity = 1000000.0f;
} // namespace

AudioListener::AudioListener(ObjectCreationMode mode)
    : Super(mode), m_VelocityUpdateMode(0), m_Node(this), m_LastPosition(0.0f, 0.0f, 0.0f)
{
}

AudioListener::~AudioListener()
{
    m_Node.RemoveFromList();
}

void AudioListener::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Starts the velocity measurement at the loaded position; otherwise the first update would
    // take the distance from the origin for movement.
    if ((mode & kDidLoadFromDisk) != 0)
        if (Transform* transform = QueryComponent<Transform>())
            m_LastPosition = ToOpenAL(transform->GetPosition());
}

void AudioListener::AddToManager()
{
    if (AudioManager* manager = GetAudioManager())
        manager->AddAudioListener(this, m_Node);
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveAudioListener(this, m_Node);
    else
        m_Node.RemoveFromList();
}

void AudioListener::Update()
{
    // The call replaces a mode of 0 with 1 or 2 in the member itself, so from then on either
    // Update or FixedUpdate does the work, not both.
    if (AudioManager::IsUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr(), 2))
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (AudioManager::IsUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr(), 1))
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // 1.-3. Position and velocity in OpenAL coordinates; teleports send no velocity.
    Vector3f const p = ToOpenAL(transform->GetPosition());
    TimeManager* time = GetTimeManager();
    Vector3f v = (p - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    // Stored before the speed test, so a teleport silences the velocity for one update and the
    // next one measures from the new place.
    m_LastPosition = p;
    // Written as a negated comparison so that a NaN velocity, for which any comparison is false,
    // is zeroed too.
    if (!(SqrMagnitude(v) <= kMaxSqrListenerVelocity))
        v = Vector3f(0.0f, 0.0f, 0.0f);
    // 4. Position, then velocity.
    alListenerfv(AL_POSITION, &p.x);
    alListenerfv(AL_VELOCITY, &v.x);
    // 5. Forward, then up.
    Vector3f const forward = ToOpenAL(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    Vector3f const up = ToOpenAL(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    float const orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// The velocity mode is not stored, so a loaded listener begins with the constructor's 0 and picks
// its mode at its first update.
template <class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(AudioListener)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
