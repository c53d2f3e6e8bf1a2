// Generation and publication of the built-in textures.

#include "Runtime/Graphics/BuiltinTextures.h"

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"

#include <cmath>
#include <cstdlib>

namespace builtintex
{
namespace
{
// Fills small textures pixel by pixel from generator functions, keeps their instance IDs in these
// globals and enters some of them by name in the shared property sheet. GenerateBuiltinTextures
// does its work once and drives the rest: BuildTexture makes a texture and runs its generator,
// Publish names it. The getters for textures turn a stored ID back into a pointer through FromID;
// an ID of 0 means no texture, which is also what they find before generation. A callback reloads
// the falloff tables for devices installed later.
int gWhiteTex = 0;
int gFalloffTex[3] = {0, 0, 0};
int gSpotFalloffTex[2] = {0, 0};
int gSpecFalloff = 0;
int gDefaultTextures[7] = {0, 0, 0, 0, 0, 0, 0};
bool texturesGenerated = false;

// v rounded to the nearest integer, halves away from zero.
UInt8 Nearest(double v)
{
    return static_cast<UInt8>(std::lround(v));
}

void SetRGBA(UInt8* p, UInt8 r, UInt8 g, UInt8 b, UInt8 a)
{
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

void SpecFalloff(Texture2D*, UInt8* p, int x, int y, int, int)
{
    // The exponent climbs from 0.5 in row 0 to 64.5 in row 63, so higher rows give a tighter
    // highlight. At x 32 in row 0 the value is 255 * sqrt(32 / 127), about 128. The divisors 127
    // and 63 fit only a 128 x 64 table.
    p[0] = Nearest(255.0 * std::pow(x / 127.0, 0.5 + 64.0 * y / 63.0));
}
void EmptyDot3(Texture2D*, UInt8* p, int, int, int, int)
{
    SetRGBA(p, 127, 127, 255, 0);
}
void White(Texture2D*, UInt8* p, int, int, int, int)
{
    SetRGBA(p, 255, 255, 255, 255);
}
void Black(Texture2D*, UInt8* p, int, int, int, int)
{
    SetRGBA(p, 0, 0, 0, 0);
}
void Red(Texture2D*, UInt8* p, int, int, int, int)
{
    SetRGBA(p, 255, 0, 0, 0);
}
void Gray(Texture2D*, UInt8* p, int, int, int, int)
{
    SetRGBA(p, 127, 127, 127, 127);
}
void GrayscaleRamp(Texture2D*, UInt8* p, int x, int, int, int)
{
    SetRGBA(p, static_cast<UInt8>(x), static_cast<UInt8>(x), static_cast<UInt8>(x), static_cast<UInt8>(x));
}
void DepthRainbow(Texture2D*, UInt8* p, int x, int, int, int)
{
    // The 1024 columns are counted in base 32: column 100 gives red 4 and green 3, and the last,
    // 1023, gives 31 and 31.
    SetRGBA(p, static_cast<UInt8>(x % 32), static_cast<UInt8>(x / 32), 0, 0);
}
void DepthRainbow2(Texture2D*, UInt8* p, int x, int, int, int)
{
    SetRGBA(p, 0, 0, static_cast<UInt8>(x % 32), static_cast<UInt8>(x / 32));
}
void FallOff1D(Texture2D*, UInt8* p, int x, int, int width, int)
{
    // A tent over the width: 0 at column 0, 255 in the middle, then down again. With width 64,
    // column 63 gives 255 / 32, about 8. The square root is squared again below, so the slope
    // stays linear.
    double half = width / 2;
    double t = 1.0 - std::fabs((x - half) / half);
    double s = std::pow(t, 0.5);
    p[0] = Nearest(255.0 * s * s);
}
void FallOff2D(Texture2D*, UInt8* p, int x, int y, int width, int height)
{
    double hx = width / 2, hy = height / 2;
    double dx = (x - hx) / hx, dy = (y - hy) / hy;
    double r2 = dx * dx + dy * dy;
    // The squared distance sets the falloff: in a 64 x 64 table, (48, 32) has r2 0.25 and gives
    // 191. The corners reach an r2 of up to 2, and the clamp holds them at 0 instead of going
    // negative.
    p[0] = Nearest(255.0 * (1.0 - std::fmin(r2, 1.0)));
}
void SpotFallOff(Texture2D*, UInt8* p, int x, int, int, int)
{
    // Column 0 is forced to 0, where the formula alone would give 255; column 1 gives 251 and
    // column 63 comes back to 0.
    p[0] = x == 0 ? 0 : static_cast<UInt8>(255 - static_cast<int>(255.0 * x / 63.0));
}
void SpotFallOffNoAtten(Texture2D*, UInt8* p, int x, int, int, int)
{
    p[0] = x == 0 ? 0 : 255;
}
void Empty(Texture2D*, UInt8* p, int, int, int, int)
{
    SetRGBA(p, 128, 128, 128, 128);
}

Texture2D* FromID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    // The class must match exactly, so an ID that belongs to another kind of object gives null
    // instead of a bad cast.
    return object != nullptr && object->GetClassID() == ClassID(Texture2D) ? static_cast<Texture2D*>(object) : nullptr;
}

// The falloff tables are made at class initialisation, before a device may exist (and tests install one
// per context): each device installed later gets them, so halos and attenuated lights sample real tables.
void UploadFalloffTextures()
{
    for (int instanceID : gFalloffTex)
        if (Texture2D* texture = FromID(instanceID))
            texture->Reload();
}

void Publish(Glazewerk::GlobalPropertySheet* sheet, char const* name, Texture2D* texture)
{
    if (sheet != nullptr)
        sheet->SetTexture(Glazewerk::FastPropertyName(name), texture->GetInstanceID());
}
} // namespace

Texture2D* BuildTexture(int width, int height, TextureFormat format, TextureGenerator generator)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->SetHideFlags(13);
    // A failed set-up still returns the texture, without generated pixels, so callers can ask for
    // its instance ID without a null check.
    if (!texture->InitTexture(width, height, format, 0, 1))
        return texture;
    // One pointer runs through the whole image, so the rows must lie without gaps and a generator
    // must write only its own pixel's bytes.
    UInt8* pixel = texture->GetRawImageData();
    int bytes = GetBytesFromTextureFormat(format);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++, pixel += bytes)
            generator(texture, pixel, x, y, width, height);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

void GenerateBuiltinTextures()
{
    if (texturesGenerated)
        return;
    // A program that does not link the texture class (a tool, a benchmark of scripts) has none to make
    if (Object::ClassIDToRTTI(ClassID(Texture2D)) == nullptr)
        return;
    // Set only after the class check, so a call made before the texture class is registered leaves
    // a later one free to do the work.
    texturesGenerated = true;
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);

    // The device has no cube maps, 3D or rectangle textures: only the unconditional textures are made.
    Texture2D* specular = BuildTexture(128, 64, kTexFormatAlpha8, SpecFalloff);
    specular->SetWrapMode(1);
    Publish(sheet, "_SpecFalloff", specular);
    gSpecFalloff = specular->GetInstanceID();

    Publish(sheet, "bump", BuildTexture(4, 4, kTexFormatRGBA32, EmptyDot3));
    Texture2D* white = BuildTexture(4, 4, kTexFormatRGBA32, White);
    Publish(sheet, "white", white);
    gWhiteTex = white->GetInstanceID();
    Texture2D* black = BuildTexture(4, 4, kTexFormatRGBA32, Black);
    Publish(sheet, "black", black);
    Publish(sheet, "lightmap", black);
    // The "lightmap" stage shows the current lightmap; black stands in while there is none.
    if (sheet != nullptr)
        if (Glazewerk::TexEnv* lightmap = sheet->GetTexEnv(Glazewerk::FastPropertyName("lightmap")))
            lightmap->SetLightmapMode(true);
    Publish(sheet, "red", BuildTexture(4, 4, kTexFormatRGBA32, Red));
    Texture2D* gray = BuildTexture(4, 4, kTexFormatRGBA32, Gray);
    Publish(sheet, "gray", gray);
    Publish(sheet, "grey", gray);
    Texture2D* ramp = BuildTexture(256, 2, kTexFormatRGBA32, GrayscaleRamp);
    ramp->SetWrapMode(1);
    Publish(sheet, "greyscaleRamp", ramp);
    Publish(sheet, "grayscaleRamp", ramp);
    Texture2D* rainbow = BuildTexture(1024, 1, kTexFormatRGBA32, DepthRainbow);
    rainbow->SetFilterMode(0);
    Publish(sheet, "RainbowRG", rainbow);
    Texture2D* rainbow2 = BuildTexture(1024, 1, kTexFormatRGBA32, DepthRainbow2);
    rainbow2->SetFilterMode(0);
    Publish(sheet, "RainbowBA", rainbow2);

    Texture2D* falloff1D = BuildTexture(64, 16, kTexFormatAlpha8, FallOff1D);
    falloff1D->SetWrapMode(1);
    gFalloffTex[kFalloff1D] = falloff1D->GetInstanceID();
    Texture2D* falloff2D = BuildTexture(64, 64, kTexFormatAlpha8, FallOff2D);
    falloff2D->SetWrapMode(1);
    gFalloffTex[kFalloff2D] = falloff2D->GetInstanceID();
    Publish(sheet, "_2DFalloff", falloff2D);
    // Halos fall off with it until a level's render settings name another (a level made without render
    // settings gets new ones that are never awoken).
    Publish(sheet, "_HaloFalloff", falloff2D);
    // Comes after both falloff IDs are stored, as the callback finds its textures through them;
    // the flag above keeps it from being added twice.
    AddGfxDeviceInstalledCallback(&UploadFalloffTextures);

    Texture2D* spot = BuildTexture(64, 8, kTexFormatAlpha8, SpotFallOff);
    spot->SetWrapMode(1);
    gSpotFalloffTex[kSpotFalloffAttenuated] = spot->GetInstanceID();
    Texture2D* spotNoAtten = BuildTexture(64, 8, kTexFormatAlpha8, SpotFallOffNoAtten);
    spotNoAtten->SetWrapMode(1);
    gSpotFalloffTex[kSpotFalloffNotAttenuated] = spotNoAtten->GetInstanceID();

    Texture2D* empty2D = BuildTexture(16, 16, kTexFormatRGBA32, Empty);
    // Two dimensions share this texture and the other slots stay 0, so asking for dimension 4, a
    // cube map's, gives 0.
    gDefaultTextures[2] = gDefaultTextures[6] = empty2D->GetInstanceID();
}

int GetDefaultTexture(int dimension)
{
    return dimension >= 0 && dimension < 7 ? gDefaultTextures[dimension] : 0;
}

Texture2D* GetWhiteTexture()
{
    return FromID(gWhiteTex);
}

Texture2D* GetFalloffTexture(int index)
{
    // Index 2 passes the range check, but its slot is never filled, so the result is null.
    return index >= 0 && index < 3 ? FromID(gFalloffTex[index]) : nullptr;
}

Texture2D* GetSpotFalloffTexture(int index)
{
    return index >= 0 && index < 2 ? FromID(gSpotFalloffTex[index]) : nullptr;
}

Texture2D* GetSpecularFalloffTexture()
{
    return FromID(gSpecFalloff);
}
} // namespace builtintex
