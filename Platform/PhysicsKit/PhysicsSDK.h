#pragma once

// The kit's SDK: makes and releases scenes, holds the parameters that every scene reads (skin width,
// default sleep velocities, bounce threshold, default maximum angular velocity) and the output stream.
// CreatePhysicsSDK refuses a version word or description it cannot serve and says why.

#include "Platform/PhysicsKit/KitTypes.h"
#include "Platform/PhysicsKit/PhysicsScene.h"

#include <memory>
#include <string>
#include <vector>

namespace kit
{
// The version word callers pass.
inline constexpr unsigned kSDKVersion = 0x02060000;

struct SDKDesc
{
    // Sizes of the hardware the kit may use: each must be positive; flags must be 0.
    unsigned hwPageSize = 65536;
    unsigned hwPageMax = 256;
    unsigned hwConvexMax = 2048;
    unsigned flags = 0;
};

class SDK
{
public:
    ~SDK();

    Scene* CreateScene(SceneDesc const& desc);
    void ReleaseScene(Scene& scene);

    void SetParameter(int parameter, float value);
    float GetParameter(int parameter) const;
    // A parameter's value in a new SDK (0 for an unknown one).
    static float DefaultParameter(int parameter);

    OutputStream* GetOutputStream() const { return m_Output; }
    // Sends an error to the output stream, when there is one.
    void Report(int code, char const* message, char const* file, int line) const;

private:
    friend std::unique_ptr<SDK> CreatePhysicsSDK(unsigned, SDKDesc const&, OutputStream*, std::string*);
    explicit SDK(OutputStream* output);

    OutputStream* m_Output;
    float m_Parameters[kParameterCount];
    std::vector<std::unique_ptr<Scene>> m_Scenes;
};

// Null, with the reason in *reason, when the kit cannot be created.
std::unique_ptr<SDK> CreatePhysicsSDK(unsigned version, SDKDesc const& desc, OutputStream* output, std::string* reason);
} // namespace kit
