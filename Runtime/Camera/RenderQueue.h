#pragma once

// A camera's retained render queue: every visible renderer-material pair becomes a hot record (the sort
// keys) and a cold record (everything else), its lights are classified once, the passes that run are
// listed, sorted by queue, depth and state, and drawn with the render manager's renderables interleaved
// at their queue positions. The vectors and blocks persist between frames.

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
