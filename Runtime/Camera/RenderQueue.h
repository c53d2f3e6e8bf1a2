#pragma once

// A camera's retained render queue: every visible renderer-material pair becomes a hot record (the sort
// keys) and a cold record (everything else), its lights are classified once, the passes that run are
// listed, sorted by queue, depth and state, and drawn with the render manager's renderables interleaved
// at their queue positions. The vectors and blocks persist between frames, and so do the light records:
// an object whose lights, place and budget did not change takes its record of the frame before.

#include <string>
#include <vector>

#include "Runtime/Camera/DumbMemoryBlock.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class Camera;
class Object;
class Shader;
struct SceneSlot;
struct SortableLights;
class BaseRenderer;
class RenderSettings;
struct RendererNode;

struct RenderObjectDataHot
{
    Object* material;
    int queue;
    int subsetIndex;
    float depth;
};

struct RenderObjectDataCold
{
    Matrix4x4f worldToObject;
    Matrix4x4f objectToWorld;
    Vector3f cameraPosObjectSpace;
    ColorRGBAf color;
    ColorRGBAf specularColor;
    SceneSlot* slot;
    Shader* shader;
    int subShaderIndex;
    size_t lightRecordOffset;
};

// Light handling of a pass word (bits 8-15).
enum
{
    kPassLightsVertex = 1,
    kPassNoLights = 2,
    kPassLightsPixel = 3
};
enum
{
    kPassFirstPassBit = 1u << 24
};

struct RenderPassData
{
    int objectIndex;
    UInt32 passWord;
};

class RetainedRenderQueue
{
public:
    RetainedRenderQueue() : m_LightData(8192), m_LightScratch(8192), m_Orthographic(false) {}

    void EvaluateObjectDepth(const SceneSlot* slot, float& depth, float& viewZ) const;
    bool RenderObjectSorter(const RenderPassData& a, const RenderPassData& b) const;
    void SortRenderPassData();
    void PerformRendering(Camera& camera);

    // Builds the records and the pass list without drawing (RenderRetained's first half).
    void Build(std::vector<SceneSlot*>& slots, Shader* replacementShader, const std::string& tag);

    std::vector<RenderObjectDataHot> m_Hot;
    std::vector<RenderObjectDataCold> m_Cold;
    DumbMemoryBlock m_LightData;
    DumbMemoryBlock m_LightScratch;
    std::vector<RenderPassData> m_Passes;
    Vector3f m_CameraPosition;
    Matrix4x4f m_ViewMatrix;
    Shader* m_ReplacementShader = nullptr;
    std::string m_ReplacementTag;
    bool m_Orthographic;

private:
    struct BuildContext;
    struct ObjectMatrices;
    // What a light record was classified from: equal inputs give an equal record. Laid out without
    // padding, so keys compare as bytes.
    struct LightKey
    {
        const RendererNode* node;
        const RenderSettings* settings;
        float worldBox[6];
        float localBox[6];
        float objectToWorld[16];
        UInt32 layerMask;
        UInt32 lightsVersion;
        SInt32 budget;
        SInt32 pixelLightsAllowed;
    };
    // A pass with its place in the draw order as three numbers compared in turn.
    struct PassSortKey
    {
        UInt64 high, middle, low;
        RenderPassData pass;
    };
    PassSortKey MakeSortKey(const RenderPassData& pass) const;
    std::vector<PassSortKey> m_SortKeys;
    // A light record of the last build: its key, and where it lies in the kept block.
    struct KeptLights
    {
        LightKey key;
        size_t offset;
        size_t size;
    };
    // The object's light record appended to the light data, copied from the last build's when its
    // inputs are unchanged, else classified.
    void AddLightRecord(const RendererNode& node, const BuildContext& context, bool pixelLightsAllowed);
    // The last build's records in build order, and the block they lie in; the next record looked for
    // is the one after the last found.
    std::vector<KeptLights> m_Kept, m_NextKept;
    DumbMemoryBlock m_KeptLightData;
    size_t m_KeptCursor = 0;
    // The steps of Build.
    void ClearRecords(Shader* replacementShader, const std::string& tag);
    void TakeCameraView();
    void AddRenderer(SceneSlot* slot, const BuildContext& context);
    void AddMaterialRecord(SceneSlot& slot, int subset, Object* material, Shader* shader, int subShader, float depth,
                           ObjectMatrices& matrices, const BuildContext& context);
    // True when a pixel-lit pass was added.
    bool AddPasses(int objectIndex, Shader* shader, int subShader, const SortableLights& lights, UInt32 renderOptions);
};

RetainedRenderQueue* CreateRetainedQueue();
void DeleteRetainedQueue(RetainedRenderQueue* queue);
void RenderRetained(RetainedRenderQueue& queue, std::vector<SceneSlot*>& slots, Shader* replacementShader,
                    const std::string& tag);
// Whether a pass of the given light mode runs for an object with P pixel and V vertex lights, and how
// it is lit (0: it does not run).
int PassLightHandling(int lightMode, int pixelCount, int vertexCount);
void HandleFirstPass(bool firstPass, const ColorRGBAf& color);
void GLSetupMatrix(const Matrix4x4f& matrix, int transformKind);

namespace renderqueue
{
// The renderer the queue is drawing (or telling it became visible), else null: for shader passes that
// react to the object being drawn.
BaseRenderer* GetCurrentRenderer();
}
