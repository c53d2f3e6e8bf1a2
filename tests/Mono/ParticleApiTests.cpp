// The particle system script API driven from C# probes: the emitter's particle array and its limit,
// single and counted emission, the animator's five colour keys, and the renderer's curve copies and
// texture frames.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
std::string Probe(char const* name, MonoObject* argument)
{
    MonoClass* probes = GetMonoManager()->GetMonoClass("ParticleProbes", "");
    MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, 1) : nullptr;
    EXPECT_NE(method, nullptr) << name;
    if (method == nullptr)
        return "";
    void* arguments[] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << name;
    return exception == nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "";
}
} // namespace

TEST_F(ScriptHostTest, ParticleSystemsFromScripts)
{
    Krelo::GameObject* go = CreateGameObject("Sparks", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator",
                                             "ParticleRenderer", nullptr);
    m_Objects.push_back(go);
    go->Activate();
    ScriptLog log;
    EXPECT_EQ(Probe("Emitter", ObjectToMonoObjectImpl(go)),
              "count=0 empty=0 written=2 order=0,2 energy=2 size=0.5 capped=0 cleared=0 red=1 y=2 emitted=4"
              " emit=False world=False local=7");
    // Writing 16300 particles without life keeps none of them, after the error of the limit.
    EXPECT_EQ(log.Find("You are assigning more than 16250 particles").size(), 1u);
    EXPECT_EQ(Probe("Animator", ObjectToMonoObjectImpl(go)),
              "keys=5 alpha0=0.03921569 four=KreloException: Array needs to contain exactly 5 Colors for colorAnimation."
              " null=NullReferenceException kept=1 green=1 auto=True force=-9");
    ParticleRenderer* renderer = go->QueryComponent<ParticleRenderer>();
    EXPECT_EQ(Probe("Renderer", ObjectToMonoObjectImpl(go)),
              "mode=3 x=4 width=0 unchanged=0 assigned=2 rotation=0 tiles=2 nullTiles=NullReferenceException kept=2");
    EXPECT_EQ(renderer->GetWidthCurve().GetKeyCount(), 2);
    EXPECT_EQ(renderer->m_StretchParticles, kModeStretchBehind);
}
