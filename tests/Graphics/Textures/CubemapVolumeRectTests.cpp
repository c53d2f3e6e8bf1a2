// Cube map, volume and rectangle textures: size rules, image counts, stored form and the byte-count
// check of loaded data, and the uploads a device without them skips.

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureRect.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Registers the graphics classes before the first test runs, because Make produces its textures by
// class ID and needs the classes in the registry.
class ClassRegistryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The registry only: the class initialisers never run here.
        StartEngine(EngineStart{{&RegisterGraphicsClasses}, {}, kEngineStartRegistry});
    }
};
::testing::Environment* const gRegistry = ::testing::AddGlobalTestEnvironment(new ClassRegistryEnvironment);

// Lets a unique_ptr give a produced object back through DestroyObject instead of a plain delete,
// also when an ASSERT leaves the test early.
struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Texture2D, ObjectDeleter> OwnedTexture;

// The cast is unchecked, so classID must name a class derived from Texture2D. A failed lookup
// shows up in the callers' ASSERTs.
OwnedTexture Make(int classID) { return OwnedTexture(static_cast<Texture2D*>(Object::Produce(classID))); }
} // namespace

TEST(CubemapVolumeRect, SizeRulesAndImageCounts)
{
    // imageCount is compared only for rows with ok set; message is read only for the others.
    // dimension is checked in both cases, so it must not depend on a successful InitTexture.
    struct Case { int classID; int w, h, images; bool ok; char const* message; int imageCount; int dimension; };
    // A cube map ends up with six images whatever count is asked for, here 1 and 3. The 64x32 row
    // has power-of-two sides, so it can fail only for not being square, and 48x48 is square, so it
    // fails on the size rule. For a volume the depth obeys that rule too: 12 is refused, 8 is
    // accepted.
    Case const cases[] = {
        {ClassID(Cubemap), 64, 64, 1, true, nullptr, 6, 4},
        {ClassID(Cubemap), 64, 64, 3, true, nullptr, 6, 4},
        {ClassID(Cubemap), 64, 32, 6, false, "Cubemap faces must be square", 0, 4},
        {ClassID(Cubemap), 48, 48, 6, false, "Texture has non-power of two size", 0, 4},
        {ClassID(TextureRect), 100, 64, 1, false, "Texture has non-power of two size", 0, 5},
        {ClassID(TextureRect), 128, 64, 2, true, nullptr, 2, 5},
        {ClassID(Texture3D), 16, 16, 12, false, "Texture has non-power of two size", 0, 3},
        {ClassID(Texture3D), 16, 16, 8, true, nullptr, 8, 3},
    };
    for (Case const& c : cases)
    {
        OwnedTexture texture = Make(c.classID);
        ASSERT_NE(nullptr, texture);
        // Created after the texture, so messages logged while producing it are not counted.
        LogRecorder log;
        EXPECT_EQ(c.ok, texture->InitTexture(c.w, c.h, kTexFormatRGBA32, 0, c.images)) << c.classID << " " << c.w;
        EXPECT_EQ(c.dimension, texture->GetDimension());
        if (c.ok)
        {
            EXPECT_EQ(c.imageCount, texture->GetImageCount());
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            EXPECT_EQ(1u, log.Count(c.message)) << c.message;
            // The texture keeps its previous (empty) data.
            EXPECT_EQ(0, texture->GetDataWidth());
        }
    }
}

// The device reports no cube maps: uploading leaves the wrap mode alone and logs nothing.
TEST(CubemapVolumeRect, CubemapUploadIsSkippedWithoutDeviceSupport)
{
    OwnedTexture cube = Make(ClassID(Cubemap));
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 6));
    // A known value set before the upload, so that a change made by UploadTexture would show in
    // the check below.
    cube->SetWrapMode(0);
    LogRecorder log;
    cube->UploadTexture(0, false);
    EXPECT_EQ(0, cube->GetWrapMode());
    EXPECT_EQ(0u, log.Count());
}

TEST(CubemapVolumeRect, StoredFormRoundTripsAndChecksByteCounts)
{
    struct Case { int classID; int w, h, images; };
    Case const cases[] = {{ClassID(Cubemap), 8, 8, 6}, {ClassID(Texture3D), 4, 8, 4}, {ClassID(TextureRect), 8, 4, 1}};
    for (Case const& c : cases)
    {
        OwnedTexture texture = Make(c.classID);
        ASSERT_TRUE(texture->InitTexture(c.w, c.h, kTexFormatAlpha8, 0, c.images));
        // GetCompleteImageSize covers one face or slice, hence the factor c.images; the product is
        // widened first. The pattern makes neighbouring bytes differ, so shifted pixels would not
        // compare equal.
        for (SInt64 i = 0; i < SInt64(texture->GetCompleteImageSize()) * c.images; ++i)
            texture->GetRawImageData()[i] = UInt8(i * 7);
        Bytes bytes = WriteStreamed(*texture);

        OwnedTexture back = Make(c.classID);
        ReadStreamed<false>(bytes, *back);
        EXPECT_EQ(c.w, back->GetDataWidth());
        EXPECT_EQ(c.images, back->GetImageCount());
        // Comparing a second write with the first also covers the pixels and the fields that the
        // getters above do not look at.
        EXPECT_EQ(bytes, WriteStreamed(*back));

        // One face or slice fewer in the stored bytes than the counts say: refused, left empty.
        TypeTree tree = BuildTypeTree(*texture);
        Bytes shorter = bytes;
        int faceBytes = texture->GetCompleteImageSize();
        // The pixels end the stream and their 4-byte count stands right before them. With six
        // faces of 64 bytes the count 384 lies 388 bytes from the end. It becomes 320 and the last
        // 64 bytes go, so count and bytes still agree with each other and only the texture's
        // dimensions contradict them.
        size_t countAt = shorter.size() - size_t(c.images * faceBytes) - 4;
        SInt32 stored = (c.images - 1) * faceBytes;
        std::memcpy(&shorter[countAt], &stored, 4);
        shorter.resize(shorter.size() - size_t(faceBytes));
        OwnedTexture refused = Make(c.classID);
        LogRecorder log;
        ReadSafe(tree, shorter, *refused);
        EXPECT_EQ(1u, log.Count("malformed")) << c.classID;
        EXPECT_EQ(0, refused->GetDataWidth());
        EXPECT_EQ(nullptr, refused->GetRawImageData());
    }
}
