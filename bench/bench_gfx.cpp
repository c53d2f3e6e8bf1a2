// Graphics device throughput on Mesa (llvmpipe, headless): steady-state mesh draws through the device
// against the same draws as raw GL calls, and quads through the per-frame dynamic buffer.
// Each steady-state frame of draws is a function of its own, so callgrind counts those frames alone:
// --toggle-collect='*DeviceDrawFrame*' or '*RawGLDrawFrame*' (every variant the driver compiles is
// drawn once before); instructions a draw are the count over 1000 × the iterations.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

namespace
{
const int kDraws = 1000;

// One context and device for the whole program.
struct Setup
{
    HeadlessGLContext context;
    GfxDevice* device = nullptr;

    Setup()
    {
        if (!context.Create(320, 480))
            std::abort();
        gGraphicsCaps.InitGLES();
        device = new GfxDevice();
        SetGfxDevice(device);
    }
};

Setup& GetSetup()
{
    static Setup setup;
    return setup;
}

// A small mesh (one triangle in a corner, so rasterising costs little) with positions and normals.
struct SmallMesh
{
    float positions[3][3] = {{-1, -1, 0}, {-0.99f, -1, 0}, {-1, -0.99f, 0}};
    float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    UInt16 indices[3] = {0, 1, 2};
    GLESVBO vbo;
    Glazewerk::ChannelAssigns channels;

    SmallMesh()
    {
        VertexBufferData d;
        d.channel[kShaderChannelVertex] = positions;
        d.channel[kShaderChannelNormal] = normals;
        d.vertexCount = 3;
        d.indices = indices;
        d.indexCount = 3;
        vbo.UpdateVertexData(d);
        vbo.UpdateIndexData(d);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
};

// The pass state a material applies before every draw; unchanged, so the cache absorbs it.
void ApplyPassState(GfxDevice& device)
{
    static const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    device.SetDepthParams(kDepthWriteOn, kFuncLEqual);
    device.SetCulling(kCullBack);
    device.SetBlending(kBlendOne, kBlendZero);
    device.SetAlphaTest(kFuncDisabled, 0, false);
    device.SetColorWriteMask(15);
    device.SetLighting(false, false);
    device.SetColorMaterial(kColorMatDisabled);
    device.SetMaterial(white, white, black, black, 0.5f);
    device.DisableFog();
    device.ClearTexture(0);
    device.ClearTexture(1);
}

// One frame of kDraws draws through the device, each with its pass state and matrix.
__attribute__((noinline)) void DeviceDrawFrame(GfxDevice& device, SmallMesh& mesh, float* matrix)
{
    for (int i = 0; i < kDraws; ++i)
    {
        ApplyPassState(device);
        matrix[12] = float(i & 1) * 0.001f;
        device.SetMatrix(matrix);
        mesh.vbo.Draw(mesh.channels, 0, 3, 0, 1, 3, 0);
    }
    g_GL->Finish();
}

void BM_MeshDrawsThroughDevice(benchmark::State& state)
{
    GfxDevice& device = *GetSetup().device;
    SmallMesh mesh;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Warm the cache, then count one steady-state frame's calls.
    for (int i = 0; i < 2; ++i)
    {
        ApplyPassState(device);
        device.SetMatrix(matrix);
        mesh.vbo.Draw(mesh.channels, 0, 3, 0, 1, 3, 0);
    }
    ResetGLCallCounts();
    SetGLCallCounting(true);
    for (int i = 0; i < kDraws; ++i)
    {
        ApplyPassState(device);
        device.SetMatrix(matrix);
        mesh.vbo.Draw(mesh.channels, 0, 3, 0, 1, 3, 0);
    }
    SetGLCallCounting(false);
    state.counters["GLCallsPerDraw"] = double(GetGLCallCount()) / kDraws;
    state.counters["GLStateCallsPerDraw"] =
        double(GetGLCallCount() - GetGLCallCount(kGL_LoadMatrixf) - GetGLCallCount(kGL_DrawElements)) / kDraws;
    g_GL->Finish();
    for (auto _ : state)
        DeviceDrawFrame(device, mesh, matrix);
    state.SetItemsProcessed(state.iterations() * kDraws);
    device.GetStats().ResetFrame();
}
BENCHMARK(BM_MeshDrawsThroughDevice)->Unit(benchmark::kMicrosecond);

// One draw by hand: the matrix, the arrays and the draw.
inline void RawGLDraw(const GLESFunctions& gl, const VertexBufferData& d, const float* matrix)
{
    gl.LoadMatrixf(matrix);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, d.channelStrides[0], d.channel[0]);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    gl.NormalPointer(GL_FLOAT, d.channelStrides[1], d.channel[1]);
    gl.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, d.indices);
}

// One frame of the same draws by hand.
__attribute__((noinline)) void RawGLDrawFrame(const GLESFunctions& gl, const VertexBufferData& d, float* matrix)
{
    for (int i = 0; i < kDraws; ++i)
    {
        matrix[12] = float(i & 1) * 0.001f;
        RawGLDraw(gl, d, matrix);
    }
    gl.Finish();
}

// The same draws issued by hand: the state set once, then the matrix, arrays and draw per mesh.
void BM_MeshDrawsRawGL(benchmark::State& state)
{
    GetSetup();
    SmallMesh mesh;
    const GLESFunctions& gl = GetRealGLESFunctions();
    const VertexBufferData& d = mesh.vbo.GetData();
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_ALPHA_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_TEXTURE_2D);
    gl.MatrixMode(GL_MODELVIEW);
    // The driver compiles this state's variant on the first draw, outside the frames measured.
    RawGLDraw(gl, d, matrix);
    gl.Finish();
    for (auto _ : state)
        RawGLDrawFrame(gl, d, matrix);
    state.SetItemsProcessed(state.iterations() * kDraws);
    // Whatever the device cached is stale now.
    GetSetup().device->InvalidateState();
}
BENCHMARK(BM_MeshDrawsRawGL)->Unit(benchmark::kMicrosecond);

// 10,000 small quads written into the dynamic buffer and drawn, one frame per iteration.
void BM_DynamicQuads(benchmark::State& state)
{
    GfxDevice& device = *GetSetup().device;
    const unsigned quads = 10000;
    DynamicVBO& dyn = device.GetDynamicVBO();
    Glazewerk::ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    struct Vertex
    {
        float x, y, z;
        UInt8 c[4];
    };
    for (auto _ : state)
    {
        void* vb = nullptr;
        if (!dyn.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), quads * 4, 0,
                          DynamicVBO::kDrawQuads, &vb, nullptr))
            std::abort();
        Vertex* v = static_cast<Vertex*>(vb);
        for (unsigned q = 0; q < quads; ++q)
        {
            float x = -1.0f + float(q % 100) * 0.02f, y = -1.0f + float(q / 100) * 0.02f;
            const float corners[4][2] = {{x, y}, {x + 0.004f, y}, {x + 0.004f, y + 0.004f}, {x, y + 0.004f}};
            for (int i = 0; i < 4; ++i)
                *v++ = Vertex{corners[i][0], corners[i][1], 0, {255, 128, 0, 255}};
        }
        dyn.ReleaseChunk(quads * 4, 0);
        dyn.DrawChunk(channels);
        device.PresentFrame();
        g_GL->Finish();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    device.GetStats().ResetFrame();
}
BENCHMARK(BM_DynamicQuads)->Unit(benchmark::kMicrosecond);
} // namespace
