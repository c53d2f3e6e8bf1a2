#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "tools/kdata/Kdata.h"

// The class files the tool writes objects of; referring to them links their registrations in.
void ForceInclude_EditorExtension();
void ForceInclude_GameManager();
void ForceInclude_GlobalGameManager();
void ForceInclude_LevelGameManager();
void ForceInclude_TagManager();
void ForceInclude_NotificationManager();
void ForceInclude_Transform();
void ForceInclude_Behaviour();
void ForceInclude_BehaviourManager();
void ForceInclude_NamedObject();
void ForceInclude_TextAsset();
void ForceInclude_BuildSettings();
void ForceInclude_TimeManager();
void ForceInclude_DelayedCallManager();
void ForceInclude_ResourceManager();
void ForceInclude_AssetBundle();
void ForceInclude_PlayerSettings();
void ForceInclude_InputManager();
void ForceInclude_QualitySettings();
void ForceInclude_RenderManager();
void ForceInclude_Pipeline();
void ForceInclude_PipelineManager();
void ForceInclude_UpdateManager();
void ForceInclude_Camera();
void ForceInclude_Light();
void ForceInclude_RenderSettings();
void ForceInclude_LightmapSettings();
void ForceInclude_RenderLayer();
void ForceInclude_Skybox();
void ForceInclude_Mesh();
void ForceInclude_MeshFilter();
void ForceInclude_MeshRenderer();
void ForceInclude_Renderer();
void ForceInclude_Projector();
void ForceInclude_Font();
void ForceInclude_TextMesh();
void ForceInclude_AnimationClip();
namespace Krelo
{
void ForceInclude_Scene();
void ForceInclude_GameObject();
void ForceInclude_Component();
} // namespace Krelo

namespace kdata
{
void EnsureEngineClasses()
{
    static bool const done = [] {
        ForceInclude_EditorExtension();
        ForceInclude_GameManager();
        ForceInclude_GlobalGameManager();
        ForceInclude_LevelGameManager();
        ForceInclude_TagManager();
        ForceInclude_NotificationManager();
        ForceInclude_Transform();
        ForceInclude_Behaviour();
        ForceInclude_BehaviourManager();
        ForceInclude_NamedObject();
        ForceInclude_TextAsset();
        ForceInclude_BuildSettings();
        ForceInclude_TimeManager();
        ForceInclude_DelayedCallManager();
        ForceInclude_ResourceManager();
        ForceInclude_AssetBundle();
        ForceInclude_PlayerSettings();
        ForceInclude_InputManager();
        ForceInclude_QualitySettings();
        ForceInclude_RenderManager();
        ForceInclude_Pipeline();
        ForceInclude_PipelineManager();
        ForceInclude_UpdateManager();
        ForceInclude_Camera();
        ForceInclude_Light();
        ForceInclude_RenderSettings();
        ForceInclude_LightmapSettings();
        ForceInclude_RenderLayer();
        ForceInclude_Skybox();
        ForceInclude_AnimationClip();
        ForceInclude_Mesh();
        ForceInclude_MeshFilter();
        ForceInclude_MeshRenderer();
        ForceInclude_Renderer();
        ForceInclude_Projector();
        ForceInclude_Font();
        ForceInclude_TextMesh();
        Krelo::ForceInclude_Scene();
        Krelo::ForceInclude_GameObject();
        Krelo::ForceInclude_Component();
        Object::InitializeAllClasses();
        ManagerContext::InitializeClasses();
        return true;
    }();
    (void)done;
}
} // namespace kdata
