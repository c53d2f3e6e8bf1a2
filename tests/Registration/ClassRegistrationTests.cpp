// Class registration is explicit: a program has exactly the classes of the libraries whose registration
// functions it calls, whatever the linker keeps. Every class file of a library's folders (IMPLEMENT_CLASS*)
// must be entered by the library's function. This binary has no test environment: its first test sees
// the registry as a program that has called nothing.

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/BaseClasses/BaseClassRegistration.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderClassRegistration.h"
#include "Runtime/Camera/RenderLayers/GUIClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Filters/Deformation/DeformationClassRegistration.h"
#include "Runtime/Filters/Effects/EffectsClassRegistration.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Misc/MiscClassRegistration.h"
#include "Runtime/Mono/MonoClassRegistration.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/SerializeClassRegistration.h"
#include "Runtime/Shaders/ShaderClassRegistration.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace
{
// function names the library in failure messages and registerClasses is the function under test.
// The folders are read without their subfolders, so Runtime/Camera and Runtime/Camera/RenderLayers
// can belong to different entries.
struct Library
{
    char const* function;
    void (*registerClasses)();
    std::vector<char const*> folders;
};

// Bottom-up: a library's function registers those of libraries above it in this list, never below.
std::vector<Library> const& Libraries()
{
    // A new library goes below those whose classes its function registers. Placed higher, it would
    // register them before their own turn, and the test's check that they are still absent would
    // fail.
    static std::vector<Library> const libraries = {
        {"RegisterBaseClasses", &RegisterBaseClasses, {"Runtime/BaseClasses"}},
        {"RegisterSerializeClasses", &RegisterSerializeClasses, {"Runtime/Serialize"}},
        {"RegisterInputClasses", &RegisterInputClasses, {"Runtime/Input"}},
        {"RegisterMiscClasses", &RegisterMiscClasses, {"Runtime/Misc"}},
        {"RegisterGraphicsClasses", &RegisterGraphicsClasses, {"Runtime/Graphics"}},
        {"RegisterShaderClasses", &RegisterShaderClasses, {"Runtime/Shaders"}},
        {"RegisterRenderClasses", &RegisterRenderClasses, {"Runtime/Camera", "Runtime/Filters/Mesh"}},
        {"RegisterFontClasses", &RegisterFontClasses, {"Runtime/Filters/Misc"}},
        {"RegisterAnimationClasses", &RegisterAnimationClasses, {"Runtime/Animation"}},
        {"RegisterDynamicsClasses", &RegisterDynamicsClasses, {"Runtime/Dynamics"}},
        {"RegisterDeformationClasses", &RegisterDeformationClasses, {"Runtime/Filters/Deformation"}},
        {"RegisterEffectsClasses", &RegisterEffectsClasses, {"Runtime/Filters/Effects", "Runtime/Filters/Particles"}},
        {"RegisterAudioClasses", &RegisterAudioClasses, {"Runtime/Audio"}},
        {"RegisterMonoClasses", &RegisterMonoClasses, {"Runtime/Mono"}},
        {"RegisterGUIClasses", &RegisterGUIClasses, {"Runtime/Camera/RenderLayers", "Runtime/GUI"}},
    };
    return libraries;
}

// The classes the class files of the folders implement, read from the sources.
std::vector<std::string> ClassesImplementedIn(std::vector<char const*> const& folders)
{
    // Accepts the three macro forms at the start of a line, after blanks, and captures the name:
    // "IMPLEMENT_CLASS_INIT_ONLY(AudioListener)" gives "AudioListener". A line that is commented
    // out with slashes does not match.
    std::regex const implement(R"(^\s*IMPLEMENT_CLASS(?:_INIT_ONLY|_HAS_INIT)?\((\w+)\))");
    std::vector<std::string> names;
    for (char const* folder : folders)
    {
        // The source root is two folders above the fixtures, so the sources must be present where
        // the test runs.
        std::filesystem::path const path = std::filesystem::path(KRELO_FIXTURES) / ".." / ".." / folder;
        // Throws when a folder does not exist, so a renamed folder fails the test instead of
        // yielding no classes.
        for (std::filesystem::directory_entry const& entry : std::filesystem::directory_iterator(path))
        {
            if (entry.path().extension() != ".cpp")
                continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line))
                if (std::regex_search(line, match, implement))
                    names.push_back(match[1]);
        }
    }
    return names;
}

bool IsRegistered(std::string const& name)
{
    int const classID = Object::StringToClassID(name);
    // A name can be unknown, which gives a negative ID, or known without type information. The
    // sign is tested first so that a negative ID is not looked up.
    return classID >= 0 && Object::ClassIDToRTTI(classID) != nullptr;
}

// A class of the test (ID 1000 up) that nothing registers.
enum { ClassID_UnregisteredProbe = 1000 };
class UnregisteredProbe : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(UnregisteredProbe, NamedObject)
    explicit UnregisteredProbe(ObjectCreationMode mode) : NamedObject(mode) {}
};

// Turns the outcome of the body into text, so one string comparison covers a refusal, an exception
// of another kind and success. An exception of another type is not caught and fails the test.
template <class Body> std::string NotCreatableMessage(Body&& body)
{
    try
    {
        body();
    }
    catch (PendingScriptException const& pending)
    {
        return pending.kind == PendingScriptException::kEngine ? pending.message : "another kind of exception";
    }
    return "no exception";
}
} // namespace

// Checks each class at three points: before any function has run, just before its own library's
// function, and after it. The middle check catches a function that registers classes of a library
// further down the list.
TEST(ClassRegistration, EachLibraryFunctionRegistersTheClassesOfItsFolders)
{
    LogRecorder log;

    std::vector<std::vector<std::string>> classes;
    for (Library const& library : Libraries())
        classes.push_back(ClassesImplementedIn(library.folders));

    // Nothing is registered before a registration function runs, however much is linked in.
    Object::InitializeAllClasses();
    // Not even the root class is there yet.
    EXPECT_EQ(Object::ClassIDToRTTI(ClassID(Object)), nullptr);
    for (std::vector<std::string> const& names : classes)
        for (std::string const& name : names)
            EXPECT_FALSE(IsRegistered(name)) << name;

    for (size_t i = 0; i < Libraries().size(); ++i)
    {
        Library const& library = Libraries()[i];
        std::vector<std::string> const& names = classes[i];
        // With no names the loops below would pass without checking anything, so a wrong folder or
        // pattern is caught here.
        EXPECT_FALSE(names.empty()) << library.function;
        for (std::string const& name : names)
            EXPECT_FALSE(IsRegistered(name)) << name << " before " << library.function;
        library.registerClasses();
        // Runs once for each library, so it has to cope with classes added since the call before.
        Object::InitializeAllClasses();
        for (std::string const& name : names)
        {
            EXPECT_TRUE(IsRegistered(name)) << name << " after " << library.function;
            // EXPECT_TRUE does not stop the test, so this keeps an unregistered class from being
            // looked up by its ID.
            if (IsRegistered(name))
            {
                // The way from name to ID and back must end at the same name, which fails if two
                // classes share an ID.
                EXPECT_EQ(Object::ClassIDToString(Object::StringToClassID(name)), name);
            }
        }
    }
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(Cubemap), ClassID(Texture)));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(Cubemap), ClassID(Object)));

    // Calling them again registers nothing twice.
    for (Library const& library : Libraries())
        library.registerClasses();
    // The text after the check is evaluated only when it fails, and then there is a first message;
    // front() on an empty list would be undefined. The recorder has been listening since the start
    // of the test, so a message from an earlier round counts too.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().message;
}

TEST(ClassRegistration, ScriptCreationOfAClassThisProgramDoesNotRegisterRaises)
{
    // Registers what it needs itself, so the test also works when it is run alone. After the test
    // above this is a repeated call, which that test has shown to log nothing.
    RegisterGraphicsClasses();
    Object::InitializeAllClasses();
    std::string const refusal =
        "Can't create an object of class UnregisteredProbe: the class is not registered in this program";
    EXPECT_EQ(NotCreatableMessage([] { ProduceForScript<UnregisteredProbe>(); }), refusal);
    EXPECT_EQ(NotCreatableMessage([] { RequireScriptCreatable<UnregisteredProbe>(); }), refusal);

    EXPECT_EQ(NotCreatableMessage([] { RequireScriptCreatable<Cubemap>(); }), "no exception");
    Cubemap* made = nullptr;
    // The function returns a reference, so its address is kept for the checks and for
    // DestroyObject. If it raised, made would stay null and the assertion below would stop the
    // test before it is used.
    EXPECT_EQ(NotCreatableMessage([&] { made = &ProduceForScript<Cubemap>(); }), "no exception");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID(), ClassID(Cubemap));
    DestroyObject(made);
}
