#pragma once

// The device's enumerations and small records shared by its callers: compare functions, blend
// factors, fog, texture modes and the vertex light description.

enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum DepthWriteMode
{
    kDepthWriteOff = 0,
    kDepthWriteOn,
    kDepthWriteApp,
    kDepthWriteCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront,
    kCullBack
};

// In the order of the shader's blend words.
enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendConstantColor,
    kBlendOneMinusConstantColor,
    kBlendConstantAlpha,
    kBlendOneMinusConstantAlpha,
    kBlendAppSrc,
    kBlendAppDst,
    kBlendCount
};

enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationScale,
    kNormalizationFull
};

enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatAmbient,
    kColorMatDiffuse,
    kColorMatSpecular,
    kColorMatEmission,
    kColorMatAmbientAndDiffuse
};

enum FogMode
{
    kFogDisabled = 0,
    kFogLinear,
    kFogExp,
    kFogExp2,
    kFogModeCount
};

enum TexGenMode
{
    kTexGenDisabled = 0,
    kTexGenSphereMap,
    kTexGenObject,
    kTexGenEyeLinear,
    kTexGenCubeReflect,
    kTexGenCubeNormal
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear,
    kTexFilterTrilinear,
    kTexFilterCount
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp,
    kTexWrapClampToEdge,
    kTexWrapCount = 6 // 3-5 exist in the shader language but not on this device
};

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimRect = 5,
    kTexDimAny = 6
};

enum ShaderImplType
{
    kShaderImplNone = -1,
    kShaderImplVertex = 0,
    kShaderImplFragment
};

enum ShaderType
{
    kShaderVertex = 0,
    kShaderFragment
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated,
    kPrimitiveQuads,
    kPrimitiveLines
};

// A light as the light code describes it for SetLight.
struct GfxVertexLight
{
    float position[4];      // w != 0: position; w == 0: the direction the light shines
    float spotDirection[4]; // used only for spot lights
    float color[4];         // sent as diffuse and specular
    float range;            // not used by this device
    float quadAtten;
    float spotAngle;        // full cone angle in degrees; -1 for lights that are not spots
};

// A typed handle to a device object (a texture set, say); null when there is none.
template <typename Tag>
struct ObjectHandle
{
    void* object = nullptr;

    ObjectHandle() = default;
    explicit ObjectHandle(void* o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
};

struct SetTextures_Tag;
struct RenderTexture_Tag;
