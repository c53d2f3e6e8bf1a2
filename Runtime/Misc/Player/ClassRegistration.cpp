// Every engine class this program links, by class group: calling a class's force-include function
// keeps its file (and so its registration, made while static data is set up) in the link.

#include "Runtime/Misc/Player/Player.h"

#define KRELO_FORCE_INCLUDES(X)                                                                              \
    /* Object model */                                                                                       \
    X(EditorExtension) X(GameManager) X(GlobalGameManager) X(LevelGameManager) X(NamedObject)               \
    X(Transform) X(NotificationManager)                                                                      \
    /* Managers */                                                                                           \
    X(BaseBehaviourManager) X(Behaviour) X(BehaviourManager) X(FixedBehaviourManager) X(DelayedCallManager)  \
    X(LateBehaviourManager) X(UpdateManager) X(TagManager) X(TimeManager) X(InputManager) X(ResourceManager) \
    X(AssetBundle)                                                                                           \
    /* Rendering */                                                                                          \
    X(PlayerSettings) X(QualitySettings) X(RenderManager) X(TextAsset)                                      \
    X(Camera) X(Light) X(RenderSettings) X(LightmapSettings) X(RenderLayer) X(Skybox) X(Projector)          \
    X(Renderer) X(MeshRenderer) X(MeshFilter) X(Mesh)                                                        \
    X(Texture) X(Texture2D) X(Cubemap) X(Texture3D) X(TextureRect) X(Shader) X(ScriptMapper) X(RenderTexture) \
    X(Font) X(TextMesh)                                                                                      \
    /* Animation */                                                                                          \
    X(AnimationClip)                                                                                         \
    /* Auxiliary */                                                                                          \
    X(BuildSettings) X(Pipeline) X(PipelineManager)

#define KRELO_DECLARE_FORCE_INCLUDE(name) void ForceInclude_##name();
#define KRELO_CALL_FORCE_INCLUDE(name) ForceInclude_##name();

KRELO_FORCE_INCLUDES(KRELO_DECLARE_FORCE_INCLUDE)
namespace Krelo
{
void ForceInclude_GameObject();
void ForceInclude_Component();
void ForceInclude_Scene();
void ForceInclude_Material();
} // namespace Krelo

void RegisterEngineClasses()
{
    Krelo::ForceInclude_GameObject();
    Krelo::ForceInclude_Component();
    Krelo::ForceInclude_Scene();
    Krelo::ForceInclude_Material();
    KRELO_FORCE_INCLUDES(KRELO_CALL_FORCE_INCLUDE)
}
