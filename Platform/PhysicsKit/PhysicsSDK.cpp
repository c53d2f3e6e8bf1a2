// The kit's SDK: scenes and the shared parameters.

#include "Platform/PhysicsKit/PhysicsSDK.h"

#include "Platform/PhysicsKit/BulletHeap.h"
#include "Platform/PhysicsKit/KitBullet.h"


namespace kit
{
// Checks a caller's version and description, then builds an SDK that owns its scenes and the
// parameter table they read. CreatePhysicsSDK is the way in, and it passes only an accepted
// request to the constructor, which fills the table with defaults. Scenes keep a pointer back to
// the SDK and read its parameters while stepping.
SDK::SDK(OutputStream* output) : m_Output(output)
{
    InstallBulletHeap();
    for (int parameter = 0; parameter < kParameterCount; ++parameter)
        m_Parameters[parameter] = DefaultParameter(parameter);
    // A body falls asleep after 0.4 s below its sleep velocities.
    gDeactivationTime = 0.4f;
}

float SDK::DefaultParameter(int parameter)
{
    // The sleep defaults are squares, 0.15 * 0.15 = 0.0225, because Scene::Simulate takes their
    // root; it uses the bounce threshold's magnitude, so -2 acts as 2.
    switch (parameter)
    {
    case kSkinWidth: return 0.025f;
    case kDefaultSleepLinVelSquared: return 0.15f * 0.15f;
    case kDefaultSleepAngVelSquared: return 0.14f * 0.14f;
    case kBounceThreshold: return -2.0f;
    case kMaxAngularVelocity: return 7.0f;
    default: return 0.0f;
    }
}

SDK::~SDK()
{
    // Scenes go first, while the parameters and output they reach through their SDK pointer still
    // exist.
    m_Scenes.clear();
}

Scene* SDK::CreateScene(SceneDesc const& desc)
{
    m_Scenes.emplace_back(new Scene(*this, desc));
    // The scene is held by pointer, so this address stays valid when the vector grows.
    return m_Scenes.back().get();
}

void SDK::ReleaseScene(Scene& scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (m_Scenes[i].get() == &scene)
        {
            // Erasing destroys the scene, so the caller's reference dangles afterwards; a scene
            // not in the list is left alone.
            m_Scenes.erase(m_Scenes.begin() + static_cast<long>(i));
            return;
        }
}

void SDK::SetParameter(int parameter, float value)
{
    if (parameter <= 0 || parameter >= kParameterCount)
    {
        Report(kErrorInvalidParameter, "unknown SDK parameter", __FILE__, __LINE__);
        return;
    }
    m_Parameters[parameter] = value;
}

float SDK::GetParameter(int parameter) const
{
    if (parameter <= 0 || parameter >= kParameterCount)
        return 0.0f;
    return m_Parameters[parameter];
}

void SDK::Report(int code, char const* message, char const* file, int line) const
{
    if (m_Output != nullptr)
        m_Output->ReportError(code, message, file, line);
}

std::unique_ptr<SDK> CreatePhysicsSDK(unsigned version, SDKDesc const& desc, OutputStream* output, std::string* reason)
{
    std::string why;
    // Only the upper 16 bits must match: 0x02060001 passes, 0x02070000 is refused.
    if ((version & 0xFFFF0000u) != (kSDKVersion & 0xFFFF0000u))
        why = "the SDK version does not match";
    else if (desc.hwPageSize == 0 || desc.hwPageMax == 0 || desc.hwConvexMax == 0 || desc.flags != 0)
        why = "the SDK description is invalid";
    if (!why.empty())
    {
        if (reason != nullptr)
            *reason = why;
        return nullptr;
    }
    return std::unique_ptr<SDK>(new SDK(output));
}
} // namespace kit
