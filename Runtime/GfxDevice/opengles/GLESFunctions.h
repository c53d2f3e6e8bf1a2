#pragma once

// The GL ES 1.1 entry points the engine calls, gathered in one table. Core functions come straight
// from libGLESv1_CM; every *OES function is loaded once through eglGetProcAddress (the library
// exports only the core set). All engine code calls GL through `g_GL`, so tests can switch in a
// counting table that tallies every call before forwarding it to the real one.

#include <GLES/gl.h>
#define GL_GLEXT_PROTOTYPES 1 // prototypes only give the tables their types; nothing links them
#include <GLES/glext.h>

// Core GL ES 1.1 functions (name without the "gl" prefix).
#define KRELO_GLES_CORE_FUNCTIONS(X) \
    X(ActiveTexture)                 \
    X(AlphaFunc)                     \
    X(BindTexture)                   \
    X(BlendFunc)                     \
    X(Clear)                         \
    X(ClearColor)                    \
    X(ClearDepthf)                   \
    X(ClientActiveTexture)           \
    X(Color4f)                       \
    X(ColorMask)                     \
    X(ColorPointer)                  \
    X(CompressedTexImage2D)          \
    X(CullFace)                      \
    X(DeleteTextures)                \
    X(DepthFunc)                     \
    X(DepthMask)                     \
    X(Disable)                       \
    X(DisableClientState)            \
    X(DrawArrays)                    \
    X(DrawElements)                  \
    X(Enable)                        \
    X(EnableClientState)             \
    X(Finish)                        \
    X(Flush)                         \
    X(Fogf)                          \
    X(Fogfv)                         \
    X(Fogx)                          \
    X(FrontFace)                     \
    X(GenTextures)                   \
    X(GetBooleanv)                   \
    X(GetError)                      \
    X(GetFloatv)                     \
    X(GetIntegerv)                   \
    X(GetLightfv)                    \
    X(GetMaterialfv)                 \
    X(GetString)                     \
    X(GetTexEnvfv)                   \
    X(GetTexEnviv)                   \
    X(GetTexParameteriv)             \
    X(Hint)                          \
    X(IsEnabled)                     \
    X(IsTexture)                     \
    X(LightModelf)                   \
    X(LightModelfv)                  \
    X(Lightf)                        \
    X(Lightfv)                       \
    X(LoadIdentity)                  \
    X(LoadMatrixf)                   \
    X(Materialf)                     \
    X(Materialfv)                    \
    X(MatrixMode)                    \
    X(MultMatrixf)                   \
    X(Normal3f)                      \
    X(NormalPointer)                 \
    X(PixelStorei)                   \
    X(PopMatrix)                     \
    X(PushMatrix)                    \
    X(ReadPixels)                    \
    X(Rotatef)                       \
    X(Scissor)                       \
    X(TexCoordPointer)               \
    X(TexEnvf)                       \
    X(TexEnvfv)                      \
    X(TexEnvi)                       \
    X(TexImage2D)                    \
    X(TexParameterf)                 \
    X(TexParameteri)                 \
    X(TexSubImage2D)                 \
    X(VertexPointer)                 \
    X(Viewport)

// Extension functions, loaded through eglGetProcAddress.
#define KRELO_GLES_OES_FUNCTIONS(X)           \
    X(BindFramebufferOES)                     \
    X(BindRenderbufferOES)                    \
    X(CheckFramebufferStatusOES)              \
    X(DeleteFramebuffersOES)                  \
    X(DeleteRenderbuffersOES)                 \
    X(FramebufferRenderbufferOES)             \
    X(FramebufferTexture2DOES)                \
    X(GenFramebuffersOES)                     \
    X(GenRenderbuffersOES)                    \
    X(GenerateMipmapOES)                      \
    X(GetFramebufferAttachmentParameterivOES) \
    X(GetRenderbufferParameterivOES)          \
    X(IsFramebufferOES)                       \
    X(IsRenderbufferOES)                      \
    X(RenderbufferStorageOES)

#define KRELO_GLES_ALL_FUNCTIONS(X) KRELO_GLES_CORE_FUNCTIONS(X) KRELO_GLES_OES_FUNCTIONS(X)

// One index per entry point, for the per-function call counts.
enum GLESFunctionID
{
#define KRELO_GLES_ID(name) kGL_##name,
    KRELO_GLES_ALL_FUNCTIONS(KRELO_GLES_ID)
#undef KRELO_GLES_ID
    kGLESFunctionCount
};

struct GLESFunctions
{
#define KRELO_GLES_FIELD(name) decltype(&::gl##name) name;
    KRELO_GLES_ALL_FUNCTIONS(KRELO_GLES_FIELD)
#undef KRELO_GLES_FIELD
};

// The table every GL call goes through: the real table, or the counting one while counting is on.
// Null until LoadGLESFunctions succeeded.
extern const GLESFunctions* g_GL;

// Fills the real table once per process (later calls answer the first result) and points g_GL at
// it. Needs an initialised EGL display for the extension functions; an extension function the
// driver lacks fails the load with an error naming it.
bool LoadGLESFunctions();

// The real table (valid after a successful load).
const GLESFunctions& GetRealGLESFunctions();

// Counting: while on, g_GL is the counting table; counts accumulate until reset.
void SetGLCallCounting(bool on);
bool IsGLCallCounting();
void ResetGLCallCounts();
unsigned long long GetGLCallCount();                   // every function
unsigned long long GetGLCallCount(GLESFunctionID id);  // one function
const char* GetGLESFunctionName(GLESFunctionID id);    // "glClear"
