// The line, trail and lens-flare bindings driven from C#: values across the boundary, the components'
// own checks, and null assets.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Effects/Flare.h"
#include "Runtime/Filters/Effects/FlareManager.h"
#include "Runtime/Filters/Effects/LensFlare.h"
#include "Runtime/Filters/Effects/LineRenderer.h"
#include "Runtime/Filters/Effects/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
// Each test builds a native component with Make, hands its managed wrapper to a static C# method
// of EffectsProbes through Probe, then compares the text that comes back and the native state the
// script left behind.
class EffectsApiTest : public ScriptHostTest
{
protected:
    template <class T> T* Make(char const* component)
    {
        // The closing nullptr ends the list of component names; the component asked for must be
        // named by the string, because T alone only types the query.
        Krelo::GameObject* go = CreateGameObject("effect", "Transform", component, nullptr);
        m_Objects.push_back(go);
        go->Activate();
        return go->QueryComponent<T>();
    }
    std::string Probe(char const* name, Object* argument)
    {
        MonoClass* probes = GetMonoManager()->GetMonoClass("EffectsProbes", "");
        MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, 1) : nullptr;
        // A missing class or method comes back as text, so the caller's comparison fails with the
        // probe's name in it instead of Mono being handed a null method.
        if (method == nullptr)
            return std::string("no probe ") + name;
        void* arguments[] = {ObjectToMonoObjectImpl(argument)};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        // The cast is unchecked, so every method of EffectsProbes called here has to return a
        // string.
        return exception != nullptr ? "exception" : MonoStringToCpp(reinterpret_cast<MonoString*>(result));
    }
};
} // namespace

TEST_F(EffectsApiTest, LineMembersReachTheRenderer)
{
    ScriptLog log;
    LineRenderer* line = Make<LineRenderer>("LineRenderer");
    EXPECT_EQ(Probe("Line", line), "world False");
    // Fatal on a mismatch, because reading point 2 next needs three points.
    ASSERT_EQ(line->GetVertexCount(), 3);
    EXPECT_EQ(line->GetPosition(2), Vector3f(1, 2, 3));
    // Colours become 8-bit, clamped.
    EXPECT_EQ(line->GetParameters().color1, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(line->GetParameters().color2, ColorRGBA32(0, 0, 255, 0));
    // The widths are sums of powers of two, exact in a float, so plain equality is enough.
    EXPECT_EQ(line->GetParameters().startWidth, 0.5f);
    EXPECT_EQ(line->GetParameters().endWidth, 0.25f);
    EXPECT_FALSE(line->GetUseWorldSpace());
    // The index outside the points was the component's error, not an exception.
    EXPECT_EQ(log.Find("LineRenderer.SetPosition index out of bounds!").size(), 1u);
}

TEST_F(EffectsApiTest, TrailAndLensFlareMembersReadBackWhatWasStored)
{
    TrailRenderer* trail = Make<TrailRenderer>("TrailRenderer");
    EXPECT_EQ(Probe("Trail", trail), "2.5 0.75 0.125 True");
    EXPECT_EQ(trail->GetAutodestructState(), TrailRenderer::kAutodestructOn);

    LensFlare* flare = Make<LensFlare>("LensFlare");
    Flare* asset = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
    m_Objects.push_back(asset);
    flare->SetFlare(asset);
    EXPECT_EQ(Probe("LensFlare", flare), "True True 0.5 0.5");
    EXPECT_EQ(flare->GetFlare(), asset);
    // The last value of the probe's text, seen from the native side.
    EXPECT_EQ(flare->GetBrightness(), 0.5f);
}
