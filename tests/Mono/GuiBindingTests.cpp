// The GUI bindings driven from C#: the native style peer's life (a cleaned-up peer raises instead of being
// used), a forgotten script's control and layout lists, the copy buffer, the player's answer for editor skins, the gizmos' fixed values, the GUI depth,
// and the retained elements' members and hit tests.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
class GuiBindingTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        m_RenderManager = Object::Produce(ClassID(RenderManager));
        GetManagerContext().m_Managers[ManagerContext::kRenderManager] = m_RenderManager;
        GetRenderManager()->SetWindowRect(Rectf(0, 0, 320, 480), nullptr);
    }
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        GUILayer::ms_GUIElements.apply_delayed();
        GetManagerContext().m_Managers[ManagerContext::kRenderManager] = nullptr;
        DestroyObject(m_RenderManager);
    }
    std::string Probe(char const* name, std::vector<Object*> const& objects = {})
    {
        MonoClass* probes = GetMonoManager()->GetMonoClass("GuiBindingProbes", "");
        MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, int(objects.size())) : nullptr;
        if (method == nullptr)
            return std::string("no probe ") + name;
        std::vector<void*> arguments;
        for (Object* object : objects)
            arguments.push_back(ObjectToMonoObjectImpl(object));
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
        if (exception != nullptr)
            return "exception";
        return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    Object* m_RenderManager = nullptr;
};
} // namespace

TEST_F(GuiBindingTest, StylePeerIsDetachedBeforeItIsFreed)
{
    EXPECT_EQ(Probe("StylePeer"), "made size cleared raised");
}

// Styles made and dropped at run time give their peers back: the finalizer only queues them, and the
// main thread frees them at the next release (the GUI pass starts with one).
TEST_F(GuiBindingTest, DroppedStylesFreeTheirPeersOnTheMainThread)
{
    const size_t before = CountLiveGUIStylePeers();
    EXPECT_EQ(Probe("DropStyles"), "dropped");
    const size_t collected = CountLiveGUIStylePeers();
    EXPECT_GE(collected, before + 200) << "a finalizer freed a peer off the main thread";
    EXPECT_EQ(Probe("ReleaseFinalizedStyles"), "released");
    // The conservative collector may keep a few that a stale word still points at.
    EXPECT_LT(CountLiveGUIStylePeers(), before + 20) << "before " << before << ", after the collection " << collected;
}

TEST_F(GuiBindingTest, ForgottenScriptsGetNewControlAndLayoutLists)
{
    EXPECT_EQ(Probe("ForgottenScriptsGetNewLists"), "replayed same-layout fresh new-layout");
}

TEST_F(GuiBindingTest, CopyBufferSkinGizmosAndDepth)
{
    ScriptLog log;
    EXPECT_EQ(Probe("CopyBufferAndSkin"), "unicode null editor skin");
    EXPECT_EQ(log.Find("Asked for builtin editor skin in a player - This should NEVER happen").size(), 1u);
    EXPECT_EQ(Probe("GizmosAndDepth"), "white identity depth");
}

TEST_F(GuiBindingTest, ElementMembersAndHitTests)
{
    Krelo::GameObject* cameraObject = CreateGameObject("camera", "Transform", "Camera", "GUILayer", nullptr);
    Krelo::GameObject* textObject = CreateGameObject("text", "Transform", "GUIText", nullptr);
    Krelo::GameObject* imageObject = CreateGameObject("image", "Transform", "GUITexture", nullptr);
    m_Objects.insert(m_Objects.end(), {cameraObject, textObject, imageObject});
    imageObject->QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 1));
    for (Krelo::GameObject* go : {cameraObject, textObject, imageObject})
        go->Activate();
    GUILayer::ms_GUIElements.apply_delayed();
    GUIText* text = textObject->QueryComponent<GUIText>();
    EXPECT_EQ(Probe("Elements", {text, imageObject->QueryComponent<GUITexture>(), cameraObject->QueryComponent<GUILayer>()}),
              "text anchor layout color rect hit edges");
    EXPECT_EQ(text->GetText(), "hello");
    EXPECT_EQ(text->m_PixelOffset, Vector2f(3, 4));
}
