// Font and cube-map readers under arbitrary bytes, and the valid objects the fuzzer starts from.

#include "tests/Graphics/Textures/FontCubemapFuzzEntry.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <memory>

namespace
{
// Hands the object to DestroyObject on every way out of a function, including the early return
// after the font checks.
struct FuzzObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};

// Both entry points call this first, so either may be used on its own. The function-local static
// runs the start-up once per process, however many inputs follow.
void StartOnce()
{
    static bool const done = [] {
        // The registry only: the class initialisers never run here.
        StartEngine(EngineStart{{&RegisterFontClasses}, {}, kEngineStartRegistry});
        // The value itself is not used; it gives the static something to be initialised with.
        return true;
    }();
    (void)done;
}

// Bit 1 is tested before bit 2, so a mode with both set, such as 6, takes the tolerant reader and
// the byte-swap bit has no effect.
template<class T>
void Read(T& object, uint8_t mode, Bytes& bytes)
{
    if (mode & 2)
    {
        // The type tree is taken from a new object, so it describes the class in its initial state
        // and not the object being filled.
        T fresh(kObjectCreationDefault);
        ReadSafe(BuildTypeTree(fresh), bytes, object);
    }
    else if (mode & 4)
        ReadStreamed<true>(bytes, object);
    else
        ReadStreamed<false>(bytes, object);
}
} // namespace

void FuzzFontCubemap(uint8_t const* data, size_t size)
{
    StartOnce();
    // An empty input has no mode byte, and data[0] would read past its end.
    if (size < 1)
        return;
    uint8_t mode = data[0];
    // A copy, since Read takes a buffer it may change. An input of one byte gives an empty buffer,
    // which the readers must cope with.
    Bytes bytes(data + 1, data + size);
    if ((mode & 1) == 0)
    {
        std::unique_ptr<Font, FuzzObjectDeleter> font(static_cast<Font*>(Object::Produce(ClassID(Font))));
        Read(*font, mode, bytes);
        // Runs after the read and before the lookups, so these see a font that has gone through
        // its load step.
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The range goes past one byte and ends at 300, the code of the last character in the font
        // seeds.
        for (int c = 0; c <= 300; ++c)
        {
            Rectf vert, uv;
            font->GetCharacterRenderInfo(c, vert, uv);
            font->GetCharacterWidth(c);
            font->HasCharacter(c);
        }
        font->GetTabWidth();
        return;
    }
    std::unique_ptr<Cubemap, FuzzObjectDeleter> cube(static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap))));
    Read(*cube, mode, bytes);
    cube->AwakeFromLoad(kDefaultAwakeFromLoad);
    Image face(8, 8, kTexFormatRGBA32);
    // The count comes from the loaded object, so the loop is also capped at the six faces of a
    // cube. All faces go into the same 8x8 image, whatever their own size and format.
    for (int i = 0; i < cube->GetImageCount() && i < 6; ++i)
        cube->ExtractImage(&face, i);
}

// Makes six seeds: the font for the streamed and the tolerant reader, then four cube maps split
// between the same two. One cube object is set up anew for each format, which works because add
// copies the written bytes at once.
std::vector<std::vector<uint8_t>> MakeFontCubemapSeeds()
{
    StartOnce();
    std::vector<std::vector<uint8_t>> seeds;
    // Puts the mode byte in front of the data, the layout FuzzFontCubemap takes apart again.
    auto add = [&seeds](uint8_t mode, Bytes const& bytes) {
        std::vector<uint8_t> seed(1, mode);
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        seeds.push_back(seed);
    };
    std::unique_ptr<Font, FuzzObjectDeleter> font(static_cast<Font*>(Object::Produce(ClassID(Font))));
    font->m_GridFont = false;
    for (int i = 0; i < 4; ++i)
    {
        Font::CharacterInfo info;
        // Gives the codes of A, B and C and then 300, which does not fit in one byte.
        info.index = i == 3 ? 300 : 'A' + i;
        info.uv = Rectf(0.1f * i, 0, 0.1f, 0.2f);
        info.vert = Rectf(0, 0, 4, -6);
        info.width = 5;
        font->m_CharacterRects.push_back(info);
    }
    font->m_PerCharacterKerning = {{65, 0.5f}};
    font->m_KerningValues[std::make_pair(UInt16('A'), UInt16('V'))] = -1;
    add(0, WriteStreamed(*font));
    add(2, WriteStreamed(*font));

    std::unique_ptr<Cubemap, FuzzObjectDeleter> cube(static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap))));
    // Faces of every kind with patterned pixels, so the fuzzer starts inside each face decoder.
    auto fill = [&cube] {
        // Fetched on every call, because InitTexture runs between the calls and the earlier
        // pointer may no longer hold.
        UInt8* pixels = cube->GetRawImageData();
        SInt64 const bytes = SInt64(cube->GetImageCount()) * cube->GetCompleteImageSize();
        // A null pointer ends the loop before the first write. The shifted term changes the
        // pattern every eight bytes: i = 8 gives 296 + 1 = 297, stored as 41.
        for (SInt64 i = 0; pixels != nullptr && i < bytes; ++i)
            pixels[i] = UInt8(i * 37 + (i >> 3));
    };
    cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6);
    fill();
    add(1, WriteStreamed(*cube));
    cube->InitTexture(8, 8, kTexFormatDXT1, 1, 6);
    fill();
    add(3, WriteStreamed(*cube));
    cube->InitTexture(16, 16, kTexFormatDXT3, 1, 6);
    fill();
    add(3, WriteStreamed(*cube));
    cube->InitTexture(8, 8, kTexFormatDXT5, 0, 6);
    fill();
    add(1, WriteStreamed(*cube));
    return seeds;
}
