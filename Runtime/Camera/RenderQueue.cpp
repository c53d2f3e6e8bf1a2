// The retained render queue: records, light classification, pass selection, sorting and drawing.

#include "Runtime/Camera/RenderQueue.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/ShaderKeywords.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/QualitySettings.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/TransformType.h"

namespace
{
// Every entry is null until SetRenderMaterialHooks copies a table in, so each use below tests its
// entry first and has a fallback.
RenderMaterialHooks gMaterialHooks;
Glazewerk::FastPropertyName gFirstPass;
// The colours every object's record takes, interned once.
Glazewerk::FastPropertyName gColorName, gSpecColorName;
// -1 means not created yet. Entry 0 also tells InitQueueGlobals whether the names above have been
// set.
int gShadowKeywords[5] = {-1, -1, -1, -1, -1};

// Called by both Build and HandleFirstPass, so whichever runs first sets the names up; later calls
// return at the first test.
void InitQueueGlobals()
{
    if (gShadowKeywords[0] >= 0)
        return;
    gFirstPass.SetName("_FirstPass");
    gColorName.SetName("_Color");
    gSpecColorName.SetName("_SpecColor");
    const char* names[5] = {"SHADOWS_OFF", "SHADOWS_NATIVE", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_PCF4"};
    for (int i = 0; i < 5; ++i)
        gShadowKeywords[i] = Glazewerk::keywords::Create(names[i]);
}

ColorRGBAf FindColorOrWhite(Object* material, const Glazewerk::FastPropertyName& name)
{
    ColorRGBAf c(1, 1, 1, 1);
    // White is built afresh on failure, because the hook was handed c and may have written to it
    // before returning false.
    if (gMaterialHooks.findColor == nullptr || !gMaterialHooks.findColor(material, name, c))
        return ColorRGBAf(1, 1, 1, 1);
    return c;
}

// Renderables of the render manager with a queue index in (from, to], or every one above from.
void DrawRenderables(int from, int to, bool all, Shader* shader, const std::string& tag)
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return;
    // The lower bound is exclusive so that consecutive calls never draw an entry twice: after a
    // call up to 2000, a call from 2000 to 3000 draws indices 2001 to 3000. The multimap hands
    // them over in ascending order.
    for (const auto& entry : manager->GetRenderables())
        if (all ? entry.first > from : (entry.first > from && entry.first <= to))
            entry.second->RenderRenderable(entry.first, shader, tag);
}
} // namespace

void SetRenderMaterialHooks(RenderMaterialHooks const& hooks)
{
    // The table is copied whole, so later changes to the caller's struct have no effect, and
    // entries left null in it replace earlier ones.
    gMaterialHooks = hooks;
}

RenderMaterialHooks const& GetRenderMaterialHooks()
{
    return gMaterialHooks;
}

// Gives a renderer only while PerformRendering is on an object. The slot is set to null around the
// manager's renderables, so code they call gets null here.
BaseRenderer* renderqueue::GetCurrentRenderer()
{
    SceneSlot* slot = renderqueue::g_CurrentSlot;
    return slot != nullptr && slot->node != nullptr ? slot->node->renderer : nullptr;
}

RetainedRenderQueue* CreateRetainedQueue()
{
    return new RetainedRenderQueue();
}

void DeleteRetainedQueue(RetainedRenderQueue* queue)
{
    delete queue;
}

// Decides from an object's p pixel lights and v vertex lights whether a pass of the given light
// mode runs and which lights it is set up with; 0 means the pass is left out. With p = 2 and v =
// 0, modes 3 and 4 run per pixel light; with p = 2 and v = 1, mode 3 drops out, mode 4 stays and
// mode 6 runs with vertex lights. Mode 9 runs whatever the counts are.
int PassLightHandling(int mode, int p, int v)
{
    switch (mode)
    {
    case 0: return v > 0 ? kPassLightsVertex : 0;
    case 1: return p == 0 ? kPassLightsVertex : 0;
    case 2: return p == 0 && v > 0 ? kPassLightsVertex : 0;
    case 3: return p > 0 && v == 0 ? kPassLightsPixel : 0;
    case 4: return p > 0 ? kPassLightsPixel : 0;
    case 5: return p > 0 || v > 0 ? kPassLightsVertex : 0;
    case 6: return p > 0 && v > 0 ? kPassLightsVertex : 0;
    case 7: return v == 0 ? kPassNoLights : 0;
    case 8: return p == 0 && v == 0 ? kPassNoLights : 0;
    case 9: return kPassLightsVertex;
    default: return 0;
    }
}

// Smaller depths are farther away, so ascending order draws back to front. In perspective the
// squared distance is negated, which needs no square root and keeps the order: a centre 5 units
// away gets -25 and sorts before one 3 units away with -9. An orthographic camera compares
// view-space z instead, since distance to its position says nothing about what covers what.
void RetainedRenderQueue::EvaluateObjectDepth(const SceneSlot* slot, float& depth, float& viewZ) const
{
    const Vector3f centre = slot->node != nullptr ? slot->node->bounds.m_Center : slot->matrix.GetPosition();
    viewZ = m_ViewMatrix.MultiplyPoint3(centre).z;
    if (m_Orthographic)
        depth = viewZ;
    else
    {
        const Vector3f d = centre - m_CameraPosition;
        depth = -(d.x * d.x + d.y * d.y + d.z * d.z);
    }
}

// The reference order for passes; MakeSortKey packs the same fields, so a change to one needs the
// same change in the other. The ties end at the object index, which leaves no two different passes
// of a build equal.
bool RetainedRenderQueue::RenderObjectSorter(const RenderPassData& a, const RenderPassData& b) const
{
    if (&a == &b || (a.objectIndex == b.objectIndex && a.passWord == b.passWord))
        return false;
    const RenderObjectDataHot& ha = m_Hot[a.objectIndex];
    const RenderObjectDataHot& hb = m_Hot[b.objectIndex];
    if (ha.queue != hb.queue)
        return ha.queue < hb.queue;
    // Depth counts only for queues below 1500 or above 2500. From 1500 to 2500 inclusive it is
    // ignored, and passes are grouped by subset and material to save state changes.
    if (ha.queue < 1500 || ha.queue > 2500)
    {
        // An unknown (NaN) depth draws first, as the farthest
        if (FloatLessNaNFirst(ha.depth, hb.depth))
            return true;
        if (FloatLessNaNFirst(hb.depth, ha.depth))
            return false;
    }
    // First passes go ahead because they overwrite the target and write depth, while later passes
    // add light on top. Where depth is ignored, all the first passes of a queue are therefore
    // drawn before its first additive pass.
    const UInt32 fa = a.passWord & kPassFirstPassBit, fb = b.passWord & kPassFirstPassBit;
    if (fa != fb)
        return fa > fb;
    if (ha.subsetIndex != hb.subsetIndex)
        return ha.subsetIndex < hb.subsetIndex;
    const SInt32 ma = ha.material != nullptr ? ha.material->GetInstanceID() : 0;
    const SInt32 mb = hb.material != nullptr ? hb.material->GetInstanceID() : 0;
    if (ma != mb)
        return ma < mb;
    const UInt32 pa = a.passWord & 0xFF, pb = b.passWord & 0xFF;
    if (pa != pb)
        return pa < pb;
    return a.objectIndex < b.objectIndex;
}

namespace
{
// A float's order as an unsigned key: every NaN 0, below every number; -0 and +0 equal.
UInt32 DepthOrderKey(float depth)
{
    if (depth != depth)
        return 0;
    // This does change something: -0 compares equal to 0, and the assignment drops its sign bit.
    // Without it, -0 and +0 would get the different keys 0x7FFFFFFF and 0x80000000.
    if (depth == 0.0f)
        depth = 0.0f;
    UInt32 bits;
    std::memcpy(&bits, &depth, sizeof bits);
    // The bits of negative floats grow with magnitude, so they are inverted; positive ones get the
    // top bit and land above them. -25 (0xC1C80000) becomes 0x3E37FFFF, -9 (0xC1100000) becomes
    // 0x3EEFFFFF and 1 (0x3F800000) becomes 0xBF800000, which is ascending order.
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
} // namespace

RetainedRenderQueue::PassSortKey RetainedRenderQueue::MakeSortKey(const RenderPassData& pass) const
{
    // RenderObjectSorter's fields, most significant first, packed so that the keys compare in its order.
    const RenderObjectDataHot& hot = m_Hot[pass.objectIndex];
    const bool byDepth = hot.queue < 1500 || hot.queue > 2500;
    const SInt32 material = hot.material != nullptr ? hot.material->GetInstanceID() : 0;
    PassSortKey key;
    // The queue had its top bit cleared when recorded, so the unsigned cast keeps its order. Queue
    // 3000 at depth -25 gives 0x00000BB83E37FFFF. Queues that ignore depth put 0 in the low half,
    // so depth cannot separate their passes.
    key.high = UInt64(UInt32(hot.queue)) << 32 | (byDepth ? DepthOrderKey(hot.depth) : 0u);
    // Bit 63 is 0 for a first pass, which puts it ahead; the subset fills bits 32 to 62. Flipping
    // the sign bit of the material ID makes signed order match unsigned order: -1 becomes
    // 0x7FFFFFFF and 1 becomes 0x80000001.
    key.middle = UInt64((pass.passWord & kPassFirstPassBit) == 0 ? 1 : 0) << 63 |
                 UInt64(UInt32(hot.subsetIndex) & 0x7FFFFFFFu) << 32 | (UInt32(material) ^ 0x80000000u);
    // The pass index stands above the object index, so objects of equal state draw pass 0 together
    // before pass 1. The pair is unique within a build, so the unstable std::sort still gives one
    // definite result.
    key.low = UInt64(pass.passWord & 0xFF) << 32 | UInt32(pass.objectIndex);
    key.pass = pass;
    return key;
}

void RetainedRenderQueue::SortRenderPassData()
{
    // Sorted by packed keys, which give RenderObjectSorter's order at a few compares a pair.
    m_SortKeys.clear();
    for (const RenderPassData& pass : m_Passes)
        m_SortKeys.push_back(MakeSortKey(pass));
    std::sort(m_SortKeys.begin(), m_SortKeys.end(), [](const PassSortKey& a, const PassSortKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.middle != b.middle)
            return a.middle < b.middle;
        return a.low < b.low;
    });
    // Each key carries a copy of its pass, so the sorted order can be written straight back over
    // m_Passes; both vectors have the same length.
    for (size_t i = 0; i < m_SortKeys.size(); ++i)
        m_Passes[i] = m_SortKeys[i].pass;
}

// What every record of one build shares: the replacement, the quality's render options and the lighting.
struct RetainedRenderQueue::BuildContext
{
    Shader* replacementShader;
    // A reference to the string given to Build, so a context must not outlive that call.
    const std::string& tag;
    // The option bits on offer; a pass that requires a bit not set here is left out by AddPasses.
    UInt32 renderOptions;
    RenderSettings* settings;
    int budget;
};

// A renderer's matrices, fetched with its first drawn material and shared by the others.
struct RetainedRenderQueue::ObjectMatrices
{
    // Stays false for a renderer whose materials all resolve to no shader, which then never pays
    // for its matrices.
    bool known = false;
    Matrix4x4f objectToWorld, worldToObject;
    Vector3f cameraPosObjectSpace;
};

// Fills the hot, cold, light and pass records that SortRenderPassData and PerformRendering work
// on. The camera view has to be taken before the first AddRenderer, as depths and object-space
// camera positions derive from it. The records keep the slot pointers, so the slots must stay
// alive until drawing is over.
void RetainedRenderQueue::Build(std::vector<SceneSlot*>& slots, Shader* replacementShader, const std::string& tag)
{
    InitQueueGlobals();
    // Records from last frame are cleared, their storage kept.
    ClearRecords(replacementShader, tag);
    // The current camera's place and view, which the depths are taken against.
    TakeCameraView();
    // Quality and lighting budget.
    QualitySettings* quality = GetQualitySettings();
    RenderSettings* settings = GetRenderSettings();
    const BuildContext context{replacementShader, tag, quality != nullptr && quality->GetCurrent().softVegetation ? 1u : 0u,
                               settings, settings != nullptr ? settings->GetPixelLightCount() : 0};
    // Leaves the queue empty rather than stale, because the records were cleared above;
    // PerformRendering then draws only the manager's renderables.
    if (gMaterialHooks.resolveShader == nullptr)
        return;
    // Each renderer's records, one per drawn material, with their passes.
    for (SceneSlot* slot : slots)
        AddRenderer(slot, context);
}

void RetainedRenderQueue::ClearRecords(Shader* replacementShader, const std::string& tag)
{
    m_Hot.clear();
    m_Cold.clear();
    m_Passes.clear();
    // The last build's light records are kept for this one to copy from.
    m_LightData.Swap(m_KeptLightData);
    // This swap belongs with the one of the light data: the offsets in m_Kept point into
    // m_KeptLightData. Both must come before m_LightData is cleared, or there would be nothing
    // left to copy from.
    m_Kept.swap(m_NextKept);
    m_NextKept.clear();
    m_KeptCursor = 0;
    m_LightData.Clear();
    m_LightScratch.Clear();
    m_ReplacementShader = replacementShader;
    m_ReplacementTag = tag;
}

void RetainedRenderQueue::TakeCameraView()
{
    RenderManager* manager = GetRenderManager();
    if (Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr)
    {
        const Matrix4x4f cameraToWorld = camera->GetCameraToWorldMatrix();
        m_CameraPosition = cameraToWorld.GetPosition();
        m_ViewMatrix = camera->GetWorldToCameraMatrix();
        m_Orthographic = camera->GetOrthographic();
    }
    else
    {
        // With no current camera, depths are taken from the world origin through an identity view.
        // RenderRetained does not draw in that case, so the values only keep Build well defined.
        m_CameraPosition = Vector3f(0, 0, 0);
        m_ViewMatrix.SetIdentity();
        m_Orthographic = false;
    }
}

void RetainedRenderQueue::AddRenderer(SceneSlot* slot, const BuildContext& context)
{
    // Renderers that left the scene are skipped.
    if (slot == nullptr || slot->node == nullptr || slot->node->renderer == nullptr)
        return;
    BaseRenderer& renderer = *slot->node->renderer;
    float depth, viewZ;
    // Depth is taken once per renderer, so all its subsets share it and the later sort fields
    // separate them.
    EvaluateObjectDepth(slot, depth, viewZ);
    ObjectMatrices matrices;
    const RenderMaterialHooks& hooks = gMaterialHooks;
    const int materialCount = renderer.GetMaterialCount();
    // The loop index becomes the record's subset, and skipped materials still use up their number:
    // if the second of three resolves to no shader, the records carry subsets 0 and 2.
    for (int m = 0; m < materialCount; ++m)
    {
        // A null slot draws with the default material; none at all draws nothing.
        Object* material = renderer.GetMaterial(m);
        if (material == nullptr && hooks.defaultMaterial != nullptr)
            material = hooks.defaultMaterial();
        if (material == nullptr)
            continue;
        int subShader = 0;
        Shader* shader = hooks.resolveShader(material, context.replacementShader, context.tag, subShader);
        if (shader == nullptr)
            continue;
        AddMaterialRecord(*slot, m, material, shader, subShader, depth, matrices, context);
    }
}

// Appends exactly one hot and one cold record, so one object index serves both arrays; an early
// return between the two pushes would shift every later object. The light record must be written
// before AddPasses, which chooses passes by its light counts.
void RetainedRenderQueue::AddMaterialRecord(SceneSlot& slot, int subset, Object* material, Shader* shader, int subShader, float depth,
                                            ObjectMatrices& matrices, const BuildContext& context)
{
    const RenderMaterialHooks& hooks = gMaterialHooks;
    // What sorting reads.
    const int objectIndex = int(m_Hot.size());
    RenderObjectDataHot hot;
    hot.material = material;
    // Clearing the top bit keeps the queue non-negative, which the sort key and the INT_MIN start
    // in PerformRendering rely on. Without the hook, 2000 puts the object in the range that
    // ignores depth.
    hot.queue = hooks.renderQueue != nullptr ? (hooks.renderQueue(material) & 0x7FFFFFFF) : 2000;
    hot.subsetIndex = subset;
    hot.depth = depth;
    m_Hot.push_back(hot);
    // What drawing reads.
    if (!matrices.known)
    {
        // A fresh slot holds both (its renderer filled them at the cull); else the renderer computes them.
        if ((slot.flags & (kSlotInverseKnown | kSlotMatrixStale)) == kSlotInverseKnown)
        {
            matrices.objectToWorld = slot.matrix;
            matrices.worldToObject = slot.inverse;
        }
        else
            slot.node->renderer->GetRenderData(matrices.objectToWorld, matrices.worldToObject);
        matrices.cameraPosObjectSpace = matrices.worldToObject.MultiplyPoint3(m_CameraPosition);
        matrices.known = true;
    }
    RenderObjectDataCold cold;
    cold.objectToWorld = matrices.objectToWorld;
    cold.worldToObject = matrices.worldToObject;
    cold.cameraPosObjectSpace = matrices.cameraPosObjectSpace;
    cold.color = FindColorOrWhite(material, gColorName);
    // White stands in until a pixel-lit pass is found below, which spares other objects the
    // property lookup.
    cold.specularColor = ColorRGBAf(1, 1, 1, 1);
    cold.slot = &slot;
    cold.shader = shader;
    cold.subShaderIndex = subShader;
    cold.lightRecordOffset = m_LightData.GetUsed();
    // Lights of the object.
    const bool pixelLightsAllowed = hooks.hasPixelLitPasses == nullptr || hooks.hasPixelLitPasses(shader);
    if (context.settings != nullptr)
        AddLightRecord(*slot.node, context, pixelLightsAllowed);
    else
    {
        // A zeroed record is still needed, since AddPasses and PerformRendering read one for each
        // object. With both counts at 0, only passes of light modes 1, 7, 8 and 9 run.
        SortableLights* none = static_cast<SortableLights*>(m_LightData.Allocate(sizeof(SortableLights)));
        *none = SortableLights{{0, 0, 0, 0}, 0, 0};
    }
    m_Cold.push_back(cold);
    // The passes that run, with their light handling; only pixel-lit passes read the specular colour.
    if (AddPasses(objectIndex, shader, subShader, *m_LightData.At<SortableLights>(cold.lightRecordOffset),
                  context.renderOptions))
        m_Cold.back().specularColor = FindColorOrWhite(material, gSpecColorName);
}

// Light classification is skipped when nothing it depends on has changed: the inputs are packed
// into a key, and if the last build had the same key for this node, its result is copied.
void RetainedRenderQueue::AddLightRecord(const RendererNode& node, const BuildContext& context, bool pixelLightsAllowed)
{
    // Every input of the classification.
    LightKey key;
    // Keys are compared with memcmp, and padding bytes would hold arbitrary values that make equal
    // keys differ. The 32 four-byte values are two boxes of 6, a matrix of 16 and the four fields
    // after it.
    static_assert(sizeof(LightKey) == 2 * sizeof(void*) + 32 * sizeof(float), "LightKey has padding");
    static_assert(sizeof(AABB) == 6 * sizeof(float), "AABB is a centre and an extent");
    key.node = &node;
    key.settings = context.settings;
    std::memcpy(key.worldBox, &node.bounds, sizeof key.worldBox);
    // A node without a slot uses its world box as the local box, paired with the identity matrix
    // below, so the two boxes still agree.
    std::memcpy(key.localBox, node.slot != nullptr ? &node.slot->bounds : &node.bounds, sizeof key.localBox);
    if (node.slot != nullptr)
        std::memcpy(key.objectToWorld, node.slot->matrix.GetPtr(), sizeof key.objectToWorld);
    else
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        std::memcpy(key.objectToWorld, identity.GetPtr(), sizeof key.objectToWorld);
    }
    key.layerMask = node.renderer != nullptr ? node.renderer->GetLayerMask() : (1u << (node.layer & 31));
    // Stands for the state of the lights themselves, which the key does not hold. Reuse is right
    // only as long as this number changes whenever a light does.
    key.lightsVersion = RenderSettings::GetLightsVersion();
    key.budget = context.budget;
    key.pixelLightsAllowed = pixelLightsAllowed ? 1 : 0;
    // The object's record of the last build: the next one in order, or one a few places on when objects
    // entered or left the view.
    const size_t kLookAhead = 4;
    const KeptLights* kept = nullptr;
    for (size_t i = m_KeptCursor; i < m_Kept.size() && i < m_KeptCursor + kLookAhead; ++i)
    {
        // Both builds usually meet the nodes in the same order, so a short search from the cursor
        // is enough. With A, B, C, D kept and B now out of view, A is found at 0 and C at 2, which
        // moves the cursor to 3. A newcomer is not found and leaves the cursor in place, so it
        // costs one classification and not the matches after it.
        if (m_Kept[i].key.node != &node)
            continue;
        if (std::memcmp(&m_Kept[i].key, &key, sizeof key) == 0)
            kept = &m_Kept[i];
        m_KeptCursor = i + 1;
        break;
    }
    const size_t offset = m_LightData.GetUsed();
    if (kept != nullptr)
        std::memcpy(m_LightData.Allocate(kept->size), m_KeptLightData.At<char>(kept->offset), kept->size);
    else
        context.settings->ClassifyLights(node, context.budget, pixelLightsAllowed, m_LightData, m_LightScratch);
    // Recorded for copied and fresh results alike, so the next build can reuse either. The size is
    // whatever was appended since offset.
    m_NextKept.push_back(KeptLights{key, offset, m_LightData.GetUsed() - offset});
}

// Appends the passes that run for one object and returns whether one of them is pixel lit, which
// tells the caller to fetch the specular colour.
bool RetainedRenderQueue::AddPasses(int objectIndex, Shader* shader, int subShader, const SortableLights& lights, UInt32 renderOptions)
{
    bool pixelLit = false;
    const RenderMaterialHooks& hooks = gMaterialHooks;
    const int passCount = hooks.passCount != nullptr ? hooks.passCount(shader, subShader) : 1;
    bool first = true;
    // The pass index has only 8 bits in passWord, so passes from 256 on are not drawn.
    for (int j = 0; j < passCount && j < 256; ++j)
    {
        // Without the hook a pass requires no options and has light mode 1, so it runs when the
        // object has no pixel lights.
        const UInt32 flags = hooks.passFlags != nullptr ? hooks.passFlags(shader, subShader, j) : (1u << 16);
        // A pass is skipped if it needs even one option that is not offered: a requirement of 1
        // against offered 0 leaves 1 and skips, against offered 1 it leaves 0 and runs.
        if ((PassRenderOptions(flags) & ~renderOptions) != 0)
            continue;
        const int handling = PassLightHandling(PassLightMode(flags), lights.pixelCount, lights.vertexCount);
        if (handling == 0)
            continue;
        RenderPassData pass;
        pass.objectIndex = objectIndex;
        // Packs the pass index in bits 0 to 7, the light handling in 8 to 15 and the light-texture
        // mask from 16 up. PerformRendering unpacks the same layout, and the sort reads the index
        // and the first-pass bit.
        pass.passWord = UInt32(j) | (UInt32(handling) << 8) | (UInt32(PassLightTextureMask(flags)) << 16) |
                        (first ? UInt32(kPassFirstPassBit) : 0u);
        // The mark goes to the first pass that runs, not to index 0: if pass 0 is left out, pass 1
        // gets it and does the overwriting.
        first = false;
        pixelLit = pixelLit || handling == kPassLightsPixel;
        m_Passes.push_back(pass);
    }
    return pixelLit;
}

void HandleFirstPass(bool firstPass, const ColorRGBAf& color)
{
    InitQueueGlobals();
    GfxDevice& device = GetGfxDevice();
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    RenderSettings* settings = GetRenderSettings();
    using namespace Glazewerk;
    if (firstPass)
    {
        // Replaces what is behind, with ambient and fog.
        device.SetAppBlendModes(1, 0);
        device.SetAppDepthWriteMode(true);
        if (sheet != nullptr)
        {
            const ColorRGBAf a = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
            const ColorRGBAf f = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
            sheet->SetCommonColor(kMultiAmbient, a.r, a.g, a.b, a.a);
            sheet->SetCommonColor(kModelAmbient, a.r * color.r, a.g * color.g, a.b * color.b, a.a * color.a);
            sheet->SetCommonColor(kAddFog, f.r, f.g, f.b, f.a);
            sheet->SetCommonColor(kMultiplyFog, f.r, f.g, f.b, f.a);
            sheet->SetFloat(gFirstPass, 1.0f);
        }
    }
    else
    {
        // Adds light on top, without depth writes or fog.
        device.SetAppBlendModes(1, 1);
        device.SetAppDepthWriteMode(false);
        if (sheet != nullptr)
        {
            sheet->SetCommonColor(kPPLAmbient, 0, 0, 0, 0);
            // The first pass has already put ambient into the target, so adding it again with each
            // later pass would brighten the object. The fog values are the neutral ones, 0 to add
            // and 1 to multiply.
            sheet->SetCommonColor(kMultiAmbient, 0, 0, 0, 0);
            sheet->SetCommonColor(kMultiModelAmbient, 0, 0, 0, 0);
            sheet->SetCommonColor(kAddFog, 0, 0, 0, 0);
            sheet->SetCommonColor(kMultiplyFog, 1, 1, 1, 1);
            sheet->SetFloat(gFirstPass, 0.0f);
        }
    }
}

// Multiplies onto the device's current matrix, so the caller must have set the view matrix just
// before; a second call without that would apply the object's transform twice.
void GLSetupMatrix(const Matrix4x4f& matrix, int kind)
{
    GfxDevice& device = GetGfxDevice();
    device.MultMatrix(matrix.GetPtr());
    if ((kind & kUniformScaleTransform) != 0)
        device.SetNormalization(1);
    else if ((kind & kNonUniformScaleTransform) != 0)
        device.SetNormalization(2);
    else
        device.SetNormalization(0);
    // A mirroring scale reverses the winding of the triangles, so the side to cull has to be
    // swapped or the object would show its inside.
    device.SetAppBackfaceMode((kind & kNegativeScaleTransform) != 0);
}

namespace
{
// The clean-up a pass left for after its draw (an off-screen pass puts the target back).
void RunPassCleanup()
{
    if (Glazewerk::PassCleanupFunction cleanup = Glazewerk::g_CleanupFunction)
    {
        // Cleared before the call, so the clean-up runs once, and one that it installs itself is
        // not lost.
        Glazewerk::g_CleanupFunction = nullptr;
        cleanup();
    }
}
} // namespace

// Draws the passes in their stored order, so SortRenderPassData must have run: renderables are
// woven in each time the queue number rises, and that works only if it never falls.
void RetainedRenderQueue::PerformRendering(Camera&)
{
    GfxDevice& device = GetGfxDevice();
    const RenderMaterialHooks& hooks = gMaterialHooks;
    RenderSettings* settings = GetRenderSettings();
    LightmapSettings* lightmaps = GetLightmapSettings();
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    int lastQueue = INT_MIN;
    for (const RenderPassData& pass : m_Passes)
    {
        const RenderObjectDataHot& hot = m_Hot[pass.objectIndex];
        const RenderObjectDataCold& cold = m_Cold[pass.objectIndex];
        // Renderables up to this object's queue.
        if (hot.queue > lastQueue)
        {
            // For objects in queues 2000 and 3000, renderables 2001 to 3000 are drawn just before
            // the first object of 3000. The view matrix is set again because the previous object
            // left its own transform multiplied in.
            renderqueue::g_CurrentSlot = nullptr;
            device.SetMatrix(m_ViewMatrix.GetPtr());
            DrawRenderables(lastQueue, hot.queue, false, m_ReplacementShader, m_ReplacementTag);
            lastQueue = hot.queue;
        }
        // A renderer destroyed while drawing (by a renderable) is skipped.
        SceneSlot* slot = cold.slot;
        // The slot itself is still there, but its node or renderer may have gone since Build, so
        // this is tested for each pass.
        if (slot->node == nullptr || slot->node->renderer == nullptr)
            continue;
        BaseRenderer& renderer = *slot->node->renderer;
        renderqueue::g_CurrentSlot = slot;
        const SortableLights& lights = *m_LightData.At<SortableLights>(cold.lightRecordOffset);
        // Ambient, object matrices and lightmap for the object.
        if (settings != nullptr)
            settings->SetupAmbient(*slot->node, lights, cold.color);
        if (sheet != nullptr)
        {
            sheet->SetCommonMatrix(Glazewerk::kObject2World, cold.objectToWorld);
            sheet->SetCommonMatrix(Glazewerk::kWorld2Object, cold.worldToObject);
            const Vector3f& p = cold.cameraPosObjectSpace;
            sheet->SetCommonColor(Glazewerk::kObjectSpaceCameraPos, p.x, p.y, p.z, 1.0f);
        }
        const SInt32 lightmap = lightmaps != nullptr ? lightmaps->GetLightmapTexture(renderer.GetLightmapIndex()) : 0;
        Glazewerk::SetCurrentLightmap(renderer.GetLightmapTilingOffset().GetPtr(), lightmap);
        renderer.BeforeRender(hot.subsetIndex);
        // Set after BeforeRender, so that whatever it left in the matrix does not reach the draw.
        device.SetMatrix(m_ViewMatrix.GetPtr());
        const int passIndex = int(pass.passWord & 0xFF);
        const int handling = int((pass.passWord >> 8) & 0xFF);
        const bool first = (pass.passWord & kPassFirstPassBit) != 0;
        const int textureMask = int((pass.passWord >> 16) & 7);
        switch (handling)
        {
        case kPassLightsVertex:
        case kPassNoLights:
            if (handling == kPassLightsVertex && settings != nullptr)
                settings->SetupVertexLights(lights, cold.color);
            else
                RenderSettings::ClearLights();
            HandleFirstPass(first, cold.color);
            if (hooks.setPass != nullptr && hooks.setPass(hot.material, cold.shader, cold.subShaderIndex, passIndex))
            {
                GLSetupMatrix(slot->matrix, slot->transformKind);
                renderer.Render(hot.subsetIndex);
            }
            // Runs even when the pass could not be set, so a clean-up left by the attempt does not
            // carry over to the next pass.
            RunPassCleanup();
            break;
        case kPassLightsPixel:
        {
            RenderSettings::ClearLights();
            const SortableLight* entries = lights.Entries();
            // The object is drawn once for each pixel light that passes the two tests, each time
            // with that light alone set up.
            for (int k = 0; k < lights.pixelCount; ++k)
            {
                Light* light = entries[k].light;
                if (light == nullptr || (entries[k].vertex & 0x100) != 0)
                    continue;
                // The mask has one bit per texture count: 5 (binary 101) lets through lights with
                // 0 or 2 textures and skips those with 1.
                if ((textureMask & (1 << light->GetTextureCount())) == 0)
                    continue;
                // GLSetupMatrix multiplied the object's transform in for the previous light, so
                // the view matrix has to be restored for each one.
                device.SetMatrix(m_ViewMatrix.GetPtr());
                light->SetupPixelLight(*slot->node, cold.color, cold.specularColor, entries[k].weight);
                HandleFirstPass(first, cold.color);
                if (hooks.setPass != nullptr &&
                    hooks.setPass(hot.material, cold.shader, cold.subShaderIndex, passIndex))
                {
                    GLSetupMatrix(slot->matrix, slot->transformKind);
                    renderer.Render(hot.subsetIndex);
                    Glazewerk::RunPendingCleanup();
                }
                RunPassCleanup();
            }
            break;
        }
        default:
            break;
        }
    }
    // The renderables after the last object (all of them when nothing was drawn).
    device.SetMatrix(m_ViewMatrix.GetPtr());
    renderqueue::g_CurrentSlot = nullptr;
    // lastQueue is still INT_MIN when no object was met, so the lower bound then holds nothing of
    // note back.
    DrawRenderables(lastQueue, INT_MAX, true, m_ReplacementShader, m_ReplacementTag);
}

// The steps depend on their order: Build creates the shadow keywords enabled below as well as the
// passes, and drawing needs those passes sorted.
void RenderRetained(RetainedRenderQueue& queue, std::vector<SceneSlot*>& slots, Shader* replacementShader,
                    const std::string& tag)
{
    // Records, lights and passes.
    queue.Build(slots, replacementShader, tag);
    // Queue, depth and state order.
    queue.SortRenderPassData();
    // No shadows on this device.
    Glazewerk::keywords::Enable(gShadowKeywords[0]);
    // Exactly one of the five keywords stays on, so shader variants are not chosen by a state left
    // over from earlier drawing.
    for (int i = 1; i < 5; ++i)
        Glazewerk::keywords::Disable(gShadowKeywords[i]);
    // Draw.
    RenderManager* manager = GetRenderManager();
    if (Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr)
        queue.PerformRendering(*camera);
    // The lightmap is set per object while drawing; without this the last object's would still be
    // current for whatever is drawn next.
    Glazewerk::ClearCurrentLightmap();
}
