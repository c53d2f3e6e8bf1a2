/*
 * Checks key names, input axes and buttons, player settings, quality levels and the screen's
 * orientation, largely by writing an object to bytes, loading them into a second object and
 * comparing the two. Make, Write, Read and FieldNames are the shared steps for this. Tests that
 * may touch preferences or the log use the SettingsTest fixture, which starts each one with its
 * own store and an empty log. Callbacks leave their results in variables at namespace scope, and
 * whoever installs a callback takes it out again at the end.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlayerSettings.h"
#include "Runtime/Input/QualitySettings.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Filled by CaptureLog. SetUp empties it for each test, and the screen test empties it for each
// case so that it can count messages.
std::vector<std::string> gLog;
// Keeps the text alone. The parameters without names are there to match the callback type
// RegisterLogToConsole takes.
void CaptureLog(std::string const& message, int, char const*, int, int, Object const*, int)
{
    gLog.push_back(message);
}

// Objects are destroyed through DestroyObject, although Make creates them with a plain new.
struct SettingsDestroyer
{
    void operator()(Object* object) const { DestroyObject(object); }
};
// Reset follows the constructor so that a test starts from the class's default values, such as the
// 17 input axes counted below. T needs a constructor that takes kObjectCreationDefault.
template<class T>
std::unique_ptr<T, SettingsDestroyer> Make()
{
    std::unique_ptr<T, SettingsDestroyer> object(new T(kObjectCreationDefault));
    object->Reset();
    return object;
}

// Serialises the object into a growing byte vector. End has to come before the return, as it
// finishes the cached writer that feeds the vector.
std::vector<UInt8> Write(Object& object)
{
    std::vector<UInt8> bytes;
    MemoryCacher out(bytes);
    StreamedBinaryWrite<false> writer;
    writer.GetCachedWriter().InitWrite(out, 0);
    object.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().End();
    return bytes;
}

// Loads over whatever the object already holds. The bytes are taken by value, so the caller's
// vector stays unchanged for later comparisons.
void Read(Object& object, std::vector<UInt8> bytes)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    object.VirtualRedirectTransfer(reader);
    // The reader must stop exactly at the end of the data. A field read with the wrong size or
    // left out would show here even if the values looked right.
    EXPECT_EQ(static_cast<int>(bytes.size()), reader.GetCachedReader().End());
}

// Runs the object's own transfer code with a proxy that records a type tree instead of moving
// data. Names come back in transfer order and for the top level only. size must be that of the
// object's real class, since Object& does not tell it.
std::vector<std::string> FieldNames(Object& object, int size)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, size);
    object.VirtualRedirectTransfer(proxy);
    std::vector<std::string> names;
    for (TypeTree const& field : tree.m_Children)
        names.push_back(field.m_Name);
    return names;
}

// Preferences in a temporary folder, log captured.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/krelo-settings-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        PlayerPrefs::OpenStore(folder + "/prefs");
        // Emptied before capturing starts, so messages of an earlier test are not counted in this
        // one.
        gLog.clear();
        RegisterLogToConsole(&CaptureLog);
    }
    void TearDown() override
    {
        RegisterLogToConsole(nullptr);
        // Moves the store to another path before the folder is removed, so it no longer refers to
        // this test's preferences.
        PlayerPrefs::OpenStore(folder + "/unused");
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }
    std::string folder;
};

// Takes each pair both ways, name to code and code to name, and then tries values that have no
// counterpart.
TEST(KeyNames, NamesAndCodes)
{
    struct Case
    {
        char const* name;
        int code;
    };
    // Numbered names are a base plus an offset. "world 95" is 160 + 95 = 255, and a button of any
    // joystick is 330 plus its number. For joystick n it is 330 + 20 * n + button: joystick 2
    // button 3 gives 330 + 40 + 3 = 373, and joystick 9 button 19 gives 529, the highest code.
    Case const cases[] = {{"backspace", 8}, {"space", 32}, {"!", 33}, {"0", 48}, {"@", 64}, {"[", 91}, {"a", 97},
                          {"z", 122}, {"delete", 127}, {"world 0", 160}, {"world 95", 255}, {"[0]", 256},
                          {"[+]", 270}, {"enter", 271}, {"page down", 281}, {"f1", 282}, {"f15", 296},
                          {"numlock", 300}, {"undo", 322}, {"mouse 0", 323}, {"mouse 6", 329},
                          {"joystick button 0", 330}, {"joystick button 19", 349}, {"joystick 1 button 0", 350},
                          {"joystick 2 button 3", 373}, {"joystick 9 button 19", 529}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
        EXPECT_EQ(c.name, KeyToString(c.code)) << c.code;
    }
    // A code without a name gives an empty string, both inside the range (37) and one past its end
    // (530). In the other direction an unknown or empty name gives 0, which stands for no key.
    EXPECT_EQ("", KeyToString(37));
    EXPECT_EQ("", KeyToString(530));
    EXPECT_EQ(0, StringToKey("no such key"));
    EXPECT_EQ(0, StringToKey(""));
}

TEST_F(SettingsTest, InputAxesAreStoredWithKeyNames)
{
    auto input = Make<InputManager>();
    // The defaults are checked first, since other tests rely on the positions of these axes.
    ASSERT_EQ(17u, input->m_Axes.size());
    EXPECT_EQ("Horizontal", input->m_Axes[0].m_Name);
    EXPECT_EQ(StringToKey("right"), input->m_Axes[0].positiveButton);
    EXPECT_EQ(3.0f, input->m_Axes[0].sensitivity);
    EXPECT_TRUE(input->m_Axes[12].invert) << "the joystick's vertical axis";
    EXPECT_EQ(0.19f, input->m_Axes[12].dead);

    InputAxis jump("Jump");
    jump.MakeButton(StringToKey("space"), 0);
    jump.negativeButton = 37; // a code without a name is stored as "" and reads back as none
    // Leaves one axis in place of the defaults. The object loaded below starts with all 17, so
    // finding one there shows that loading replaces the list and does not add to it.
    input->m_Axes.assign(1, jump);
    std::vector<UInt8> bytes = Write(*input);
    auto loaded = Make<InputManager>();
    Read(*loaded, bytes);
    ASSERT_EQ(1u, loaded->m_Axes.size());
    EXPECT_EQ(32, loaded->m_Axes[0].positiveButton);
    EXPECT_EQ(0, loaded->m_Axes[0].negativeButton);
    EXPECT_EQ(1000.0f, loaded->m_Axes[0].gravity);
    // The source still holds 37 where the loaded axis has 0. Both are set to 0 so that the
    // comparison covers the remaining fields on equal terms.
    loaded->m_Axes[0].negativeButton = 0;
    input->m_Axes[0].negativeButton = 0;
    EXPECT_EQ(Write(*input), Write(*loaded));
    std::string text(bytes.begin(), bytes.end());
    // The key is stored as readable text, so its name must appear in the bytes.
    EXPECT_NE(std::string::npos, text.find("space"));

    TypeTree tree;
    // An axis is a plain struct without VirtualRedirectTransfer, so it is passed to the proxy
    // directly, under a root named "Base".
    ProxyTransfer proxy(tree, 0, &jump, static_cast<int>(sizeof(jump)));
    proxy.Transfer(jump, "Base", 0);
    std::vector<std::string> names;
    for (TypeTree const& field : tree.m_Children)
        names.push_back(field.m_Name + ":" + field.m_TypeName);
    // Streamed data carries no field names and is read by position, so a changed order or type
    // here would break data written before. The four buttons are strings because they are stored
    // by key name.
    EXPECT_EQ((std::vector<std::string>{"m_Name:string", "descriptiveName:string", "descriptiveNegativeName:string",
                                        "negativeButton:string", "positiveButton:string", "altNegativeButton:string",
                                        "altPositiveButton:string", "gravity:float", "dead:float", "sensitivity:float",
                                        "snap:bool", "invert:bool", "type:int", "axis:int", "joyNum:int"}),
              names);
}

TEST_F(SettingsTest, KeyStatesAndButtons)
{
    auto input = Make<InputManager>();
    // 323 is the code of "mouse 0", which the default Fire1 axis reacts to.
    input->SetKeyState(323, true);
    // Reporting a held key again within the frame must not disturb the press already noted.
    input->SetKeyState(323, true);
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_TRUE(input->GetButton("Fire1"));
    // Ending the frame drops the pressed-this-frame state and keeps the held state, as the next
    // two checks show.
    input->InputEndFrame();
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
    EXPECT_TRUE(input->GetButton("Fire1"));
    input->SetKeyState(323, false);
    EXPECT_TRUE(input->GetButtonUp("Fire1"));
    EXPECT_FALSE(input->GetKey(0));
    EXPECT_FALSE(input->GetKey(-5));
    EXPECT_FALSE(input->GetKey(100000));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(10, 0));
    EXPECT_EQ(0.0f, input->GetAxis("no such axis"));
}

TEST_F(SettingsTest, PlayerSettingsRepairTheirNames)
{
    auto settings = Make<PlayerSettings>();
    // The last part of the working directory is what an unusable product name is replaced with, so
    // the expected value is worked out at run time.
    std::string directory = GetLastPathNameComponent(File::GetCurrentDirectory());
    struct Case
    {
        char const* company;
        char const* product;
        std::string company_after;
        std::string product_after;
    };
    // An empty company gets the fixed default. A product is replaced when it is empty or exactly
    // "KreloPlayer"; "KreloPlayer 2" stays, so the match is on the whole name and not on its
    // beginning.
    Case const cases[] = {{"", "Ball", "YourCompanyName", "Ball"},
                          {"Acme", "KreloPlayer", "Acme", directory},
                          {"Acme", "KreloPlayer 2", "Acme", "KreloPlayer 2"},
                          {"Acme", "", "Acme", directory}};
    for (Case const& c : cases)
    {
        settings->companyName = c.company;
        settings->productName = c.product;
        std::vector<UInt8> bytes = Write(*settings);
        auto loaded = Make<PlayerSettings>();
        Read(*loaded, bytes);
        // The names are compared after this call and not straight after Read, because the load is
        // complete only then.
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.company_after, loaded->companyName) << c.company;
        EXPECT_EQ(c.product_after, loaded->productName) << c.product;
    }
}

TEST_F(SettingsTest, PlayerSettingsSkipTheUnusedFlagAndAlign)
{
    auto settings = Make<PlayerSettings>();
    // Distinct values in two numeric fields, so that a reader which loses its place in the stream
    // gives something else.
    settings->firstStreamedLevelWithResources = 3;
    settings->kreloForwardCompatibleVersion = 23;
    std::vector<UInt8> bytes = Write(*settings);
    // The unused flag is the byte after the four flags, which follow the seven fields before them.
    size_t company = 4 + ((settings->companyName.size() + 3) & ~size_t(3));
    // A string takes a 4-byte length plus its characters padded to a multiple of 4. For 15
    // characters (15 + 3) & ~3 is 16, so the field takes 20 bytes.
    size_t product = 4 + ((settings->productName.size() + 3) & ~size_t(3));
    // Past the two strings come five fields of 4 bytes and four flags of one byte each, which
    // leads to the unused one.
    size_t unused = company + product + 5 * 4 + 4;
    ASSERT_LT(unused, bytes.size());
    EXPECT_EQ(0, bytes[unused]);
    // Set in the bytes by hand, as writing leaves it 0. Loading must step over it and still find
    // the other fields in place.
    bytes[unused] = 1;
    auto loaded = Make<PlayerSettings>();
    Read(*loaded, bytes);
    EXPECT_EQ(3, loaded->firstStreamedLevelWithResources);
    EXPECT_EQ(23, loaded->kreloForwardCompatibleVersion);
    EXPECT_EQ(16u, FieldNames(*settings, sizeof(PlayerSettings)).size());
}

TEST_F(SettingsTest, QualityLevelsAreClamped)
{
    auto quality = Make<QualitySettings>();
    struct Case
    {
        int stored;
        int blendWeights;
        int clampedTo04; // textureQuality and anisotropicTextures: 0..3
        int cascades;
    };
    // Each stored value goes into several fields with different limits. Blend weights end up as 1,
    // 2 or 4, so 3 drops to 2 and 7 to 4. Cascades stay within 1 to 4, and -2 is raised to the
    // lowest value allowed in each field.
    Case const cases[] = {{3, 2, 3, 3}, {7, 4, 3, 4}, {0, 1, 0, 1}, {-2, 1, 0, 1}, {1, 1, 1, 1}, {4, 4, 3, 4}};
    for (Case const& c : cases)
    {
        // A reference into the settings object, so the checks after CheckConsistency read the
        // corrected values.
        QualitySettings::QualitySetting& level = quality->m_Levels[QualitySettings::kFast];
        level.blendWeights = c.stored;
        level.textureQuality = level.anisotropicTextures = c.stored;
        level.shadowCascades = c.stored;
        level.shadows = level.shadowResolution = c.stored;
        level.pixelLightCount = c.stored;
        quality->CheckConsistency();
        EXPECT_EQ(c.blendWeights, level.blendWeights) << c.stored;
        EXPECT_EQ(c.clampedTo04, level.textureQuality) << c.stored;
        EXPECT_EQ(c.clampedTo04, level.anisotropicTextures) << c.stored;
        EXPECT_EQ(c.cascades, level.shadowCascades) << c.stored;
        // Shadows have three settings, 0 to 2. The light count on the next line has a lower bound
        // only, so 7 is kept.
        EXPECT_EQ(std::min(std::max(c.stored, 0), 2), level.shadows) << c.stored;
        EXPECT_EQ(std::max(c.stored, 0), level.pixelLightCount) << c.stored;
    }
    // 5 is the index of the last of the six ordinary levels. The seventh, WebPlayer, is not
    // reached by clamping.
    quality->m_EditorQuality = 9;
    quality->CheckConsistency();
    EXPECT_EQ(5, quality->m_EditorQuality);
}

// They start at -1, which lies outside the 0 to 3 that the levels hold, so a callback that did not
// run would be noticed.
int gAniso = -1, gMaster = -1;

TEST_F(SettingsTest, TheChosenQualityLevelIsKeptInThePreferences)
{
    QualitySettings::TextureLimits limits;
    limits.setAnisoLimit = [](int value) { gAniso = value; };
    limits.setMasterTextureLimit = [](int value) { gMaster = value; };
    // Installed before the object is made, so the changes of level below reach the two variables.
    QualitySettings::SetTextureLimits(limits);
    auto quality = Make<QualitySettings>();
    EXPECT_EQ(QualitySettings::kGood, quality->GetCurrentIndex());
    EXPECT_EQ(100.0f, quality->GetCurrent().shadowDistance);

    struct Case
    {
        bool stored;
        int preference;
        int applied;
    };
    // Without a stored preference the index set beforehand, 3, stays. A stored one takes its place
    // after clamping: 9 becomes 5 and -4 becomes 0.
    Case const cases[] = {{false, 0, 3}, {true, 1, 1}, {true, 9, 5}, {true, -4, 0}};
    for (Case const& c : cases)
    {
        PlayerPrefs::DeleteAll();
        if (c.stored)
            PlayerPrefs::SetInt("KreloGraphicsQuality", c.preference);
        // Puts the index back, because the case before may have changed it.
        quality->m_EditorQuality = 3;
        quality->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.applied, quality->GetCurrentIndex()) << c.preference;
        EXPECT_EQ(quality->GetLevel(c.applied).anisotropicTextures, gAniso);
        EXPECT_EQ(quality->GetLevel(c.applied).textureQuality, gMaster);
    }
    PlayerPrefs::DeleteAll();
    quality->m_EditorQuality = 3;
    // The clamped index is what gets stored, so the preference reads 0 and not -3. The fallback of
    // 99 would give away a missing key.
    quality->SetCurrentIndex(-3);
    EXPECT_EQ(0, quality->GetCurrentIndex());
    EXPECT_EQ(0, PlayerPrefs::GetInt("KreloGraphicsQuality", 99));
    // With the key removed, choosing the level already in use must not bring it back.
    PlayerPrefs::DeleteKey("KreloGraphicsQuality");
    quality->SetCurrentIndex(0);
    EXPECT_FALSE(PlayerPrefs::HasKey("KreloGraphicsQuality")) << "no change, nothing written";
    // Empty limits take the callbacks out, so later tests do not reach the variables here.
    QualitySettings::SetTextureLimits(QualitySettings::TextureLimits());
}

TEST_F(SettingsTest, QualityFlagsAreStoredSoftVegetationFirst)
{
    auto quality = Make<QualitySettings>();
    for (auto& level : quality->m_Levels)
        level.softVegetation = level.syncToVBL = false;
    // One flag set in one level, so the position of the single 1 shows which of the two flags is
    // written first.
    quality->m_Levels[0].softVegetation = true;
    std::vector<UInt8> bytes = Write(*quality);
    // Three ints, then the first level: nine 4-byte fields and its two flags.
    ASSERT_GT(bytes.size(), 12u + 36u + 2u);
    EXPECT_EQ(1, bytes[12 + 36]);
    EXPECT_EQ(0, bytes[12 + 37]);
    // Nine fields of 4 bytes and two flags make 38 bytes, padded to 40. Seven levels after the
    // three leading ints give 12 + 280 = 292.
    EXPECT_EQ(12u + 7u * 40u, bytes.size());
    auto loaded = Make<QualitySettings>();
    Read(*loaded, bytes);
    EXPECT_TRUE(loaded->m_Levels[0].softVegetation);
    EXPECT_FALSE(loaded->m_Levels[0].syncToVBL);
    EXPECT_EQ((std::vector<std::string>{"m_DefaultStandaloneQuality", "m_DefaultWebPlayerQuality", "m_EditorQuality",
                                        "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "WebPlayer"}),
              FieldNames(*quality, sizeof(QualitySettings)));
}

Rectf gWindow, gDevice;
TEST_F(SettingsTest, TheScreenPicksItsOrientationByAspect)
{
    // Stores what the screen asks of the window, so the test needs no real one.
    ScreenManager::SetWindowRectFunction([](Rectf const& window, Rectf const* device) {
        gWindow = window;
        gDevice = *device;
    });
    struct Case
    {
        int width, height;
        bool error;
        int outWidth, outHeight;
    };
    // A request at least as wide as it is high gives 480x320, otherwise 320x480; the square
    // 500x500 counts as wide. A size other than these two is logged as an error but still replaced
    // by the matching one.
    Case const cases[] = {{480, 320, false, 480, 320}, {320, 480, false, 320, 480}, {1024, 768, true, 480, 320},
                          {600, 800, true, 320, 480},  {500, 500, true, 480, 320}};
    for (Case const& c : cases)
    {
        // A new object for each case, so the orientation picked before cannot influence the
        // result.
        ScreenManager screen;
        gLog.clear();
        // Succeeds for unsupported sizes as well. The log entry is the only sign that another size
        // was chosen.
        EXPECT_TRUE(screen.SetResolution(c.width, c.height, true, 60));
        EXPECT_EQ(c.error ? 1u : 0u, gLog.size()) << c.width << "x" << c.height;
        if (c.error)
        {
            EXPECT_EQ("Resolution not supported on iPhone", gLog[0]);
        }
        EXPECT_EQ(c.outWidth, screen.GetWidth());
        EXPECT_EQ(c.outHeight, screen.GetHeight());
        EXPECT_EQ(static_cast<float>(c.outWidth), gWindow.width);
        // The device rectangle stays upright at 320x480 in both orientations, while the window's
        // width follows the choice.
        EXPECT_EQ(320.0f, gDevice.width);
        EXPECT_EQ(480.0f, gDevice.height);
        // The preferences receive the size that was applied, not the one asked for.
        EXPECT_EQ(c.outWidth, PlayerPrefs::GetInt("Screenmanager Resolution Width"));
        EXPECT_EQ(c.outHeight, PlayerPrefs::GetInt("Screenmanager Resolution Height"));
        EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode"));
        // This too reports the upright device size, so it differs from GetWidth and GetHeight when
        // the screen is wide.
        ScreenManager::Resolution current = screen.GetCurrentResolution();
        EXPECT_EQ(320, current.width);
        EXPECT_EQ(480, current.height);
        EXPECT_EQ(60, current.refreshRate);
    }
    ScreenManager screen;
    // The request to lock has no effect: the cursor still reads as not locked.
    screen.SetLockCursor(true);
    EXPECT_FALSE(screen.GetLockCursor());
    screen.SetShowCursor(false);
    EXPECT_FALSE(screen.GetShowCursor());
    // Removes the callback, so later code does not write to the two rectangles.
    ScreenManager::SetWindowRectFunction(nullptr);
}
} // namespace
