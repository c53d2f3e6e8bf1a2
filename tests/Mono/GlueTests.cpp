// Wrappers, strings, exceptions raised by bindings, value copies and the runtime's start-up tables.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// The body the registration generator gives a pending row.
void* PendingBody()
{
    // The name given here ends up in the managed exception's message, which the test of unbuilt
    // calls compares word for word.
    RaiseNotImplemented("KreloEngine.PendingProbe::Call");
    return nullptr;
}

// For managed helpers that are expected to return normally. Those that provoke an exception catch
// it themselves and return it as text, so one arriving here is a failure. The result is still
// handed back and may then be null.
MonoObject* Invoke(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    return result;
}

TEST(ScriptGlue, StringsRoundTripThroughManagedCode)
{
    std::string const longAscii(300, 'k');
    std::string const exactly256(256, 'q');
    // Characters of one to four UTF-8 bytes. In UTF-16 each takes one unit except the last, which
    // needs a surrogate pair: 12 units before it and 2 for it make 14.
    std::string const nonAscii = "gr\xC3\xBC\xC3\x9F dich \xE2\x82\xAC \xF0\x9F\x8E\xB1";
    MonoMethod* echo = TestStaticMethod("Echo", 1);
    MonoMethod* length = TestStaticMethod("Length", 1);
    ASSERT_NE(echo, nullptr);
    struct Case
    {
        std::string text;
        int units;
    };
    // Lengths at and beyond 256 exercise long strings, and the last case puts its one non-ASCII
    // character after 250 plain ones, so a conversion that starts as ASCII has to cope with a late
    // change. That character is two bytes but one unit, hence 251.
    Case const cases[] = {{"", 0}, {"plain", 5}, {exactly256, 256}, {longAscii, 300}, {nonAscii, 14},
                          {std::string(250, 'a') + "\xC3\xA9", 251}};
    for (Case const& c : cases)
    {
        void* arguments[] = {MonoStringNew(c.text)};
        EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(Invoke(echo, arguments))), c.text);
        // Length returns a boxed int, which has to be unboxed before it can be read.
        EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Invoke(length, arguments))), c.units);
    }
    EXPECT_EQ(MonoStringToCpp(nullptr), "");
    // Ill-formed UTF-8 gives an empty managed string, not null
    MonoString* invalid = MonoStringNew("bad \xC3(");
    // The byte C3 opens a two-byte sequence, but the bracket after it is no continuation byte. The
    // null check is fatal because the length call below needs an object.
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(mono_string_length(invalid), 0);
}

TEST(ScriptGlue, FastAsciiNarrowingStopsAtTheFirstWideUnit)
{
    mono_unichar2 const units[] = {'a', 'b', 0xE9, 'c'};
    char out[4] = {};
    // Only the given count is examined, so the wide unit at index 2 does not matter yet.
    EXPECT_TRUE(FastTestAndConvertUtf16ToAscii(out, units, 2));
    EXPECT_EQ(std::string(out, 2), "ab");
    // E9 lies above 7F, the end of ASCII. What the buffer holds after a refusal is not checked.
    EXPECT_FALSE(FastTestAndConvertUtf16ToAscii(out, units, 4));
}

TEST_F(ScriptHostTest, WrappersAreReusedReleasedAndRecreated)
{
    Krelo::GameObject* gameObject = CreateGameObject("Wrapped", "Transform", nullptr);
    m_Objects.push_back(gameObject);
    MonoObject* first = ObjectToMonoObjectImpl(gameObject);
    ASSERT_NE(first, nullptr);
    // While the wrapper is cached, asking again gives the same managed object, so scripts can
    // compare references.
    EXPECT_EQ(ObjectToMonoObjectImpl(gameObject), first);
    EXPECT_EQ(GetWrapperInstanceID(first), gameObject->GetInstanceID());
    EXPECT_EQ(GetWrapperCachedPtr(first), gameObject);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(first)), "GameObject");
    // The native side keeps its link to the wrapper as a handle, and zero would mean there is
    // none.
    EXPECT_NE(gameObject->GetMonoObjectHandle(), 0u);
    // The name through the binding
    void* arguments[] = {first};
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(Invoke(TestStaticMethod("Name", 1), arguments))), "Wrapped");

    // Released: the wrapper keeps its ID but loses its pointer; a new one is made next time
    gameObject->SetCachedMonoObject(nullptr);
    // Scripts may still hold the old wrapper, so its native pointer has to be cleared when the
    // link is cut.
    EXPECT_EQ(GetWrapperCachedPtr(first), nullptr);
    MonoObject* second = ObjectToMonoObjectImpl(gameObject);
    EXPECT_NE(second, first);
    void* both[] = {first, second};
    // Managed code also sees two different objects, though both stand for one native object.
    EXPECT_FALSE(MonoObjectToBool(Invoke(TestStaticMethod("Same", 2), both)));
    // The old wrapper still resolves through its instance ID
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(Invoke(TestStaticMethod("Name", 1), arguments))), "Wrapped");

    // A behaviour without a script instance has no wrapper
    MonoBehaviour* bare = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    // Produced directly, without a script attached, so there is no managed instance to hand out.
    m_Objects.push_back(bare);
    EXPECT_EQ(ObjectToMonoObjectImpl(bare), nullptr);
    EXPECT_EQ(ObjectToMonoObjectImpl(nullptr), nullptr);
}

TEST_F(ScriptHostTest, BindingsRaiseManagedExceptionsForDeadObjectsAndUnbuiltCalls)
{
    Krelo::GameObject* gameObject = CreateGameObject("Doomed", "Transform", nullptr);
    // The wrapper has to be made while the object lives. The object is not added to m_Objects,
    // because the test destroys it itself on the next line and the list would keep a dangling
    // pointer.
    MonoObject* wrapper = ObjectToMonoObjectImpl(gameObject);
    DestroyObject(gameObject);
    void* arguments[] = {wrapper};
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(Invoke(TestStaticMethod("Name", 1), arguments))),
              "NullReferenceException");
    // Every row of the engine's manifest is built: a table of the generated form stands in for a pending one.
    InternalCallEntry const pending[] = {{"KreloEngine.PendingProbe::Call", reinterpret_cast<void const*>(&PendingBody)}};
    // Registered before CallPending first runs, because Mono looks an internal call up by name
    // when the method first needs it. The name in the table must match the managed declaration
    // exactly.
    RegisterInternalCallTable(pending, 1);
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(Invoke(TestStaticMethod("CallPending", 0), nullptr))),
              "KreloException: not implemented: KreloEngine.PendingProbe::Call");
}

TEST(ScriptGlue, ValueCopiesTakeTheUnboxedSize)
{
    MonoObject* boxed = Invoke(TestStaticMethod("MakeVector", 0), nullptr);
    ASSERT_NE(boxed, nullptr);
    // A buffer of exactly the value's size: the boxed object's size would overrun it
    Vector3f* value = new Vector3f(0, 0, 0);
    EXPECT_TRUE(CopyUnboxedValue(boxed, value, sizeof(Vector3f)));
    EXPECT_EQ(value->x, 1.0f);
    EXPECT_EQ(value->z, 3.0f);
    // One byte short of the value is enough for the copy to be refused, and so is a null object.
    EXPECT_FALSE(CopyUnboxedValue(boxed, value, sizeof(Vector3f) - 1));
    EXPECT_FALSE(CopyUnboxedValue(nullptr, value, sizeof(Vector3f)));
    delete value;
    MonoClass* vector3 = GetMonoManager()->GetCommonClasses().vector3;
    // Native and managed sizes must agree, because the array below is compared with the native one
    // as raw bytes.
    EXPECT_EQ(mono_class_value_size(vector3, nullptr), static_cast<int>(sizeof(Vector3f)));
    Vector3f const source[2] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
    MonoArray* array = CreateStructArray(source, 2, vector3);
    ASSERT_EQ(mono_array_length_safe(array), 2);
    // One comparison over both elements also shows that they lie next to each other without
    // padding.
    EXPECT_EQ(std::memcmp(mono_array_addr_with_size(array, sizeof(Vector3f), 0), source, sizeof(source)), 0);
    // With a null source the count of 5 is disregarded and the length is zero.
    EXPECT_EQ(mono_array_length_safe(CreateStructArray(nullptr, 5, vector3)), 0);
}

// A boxed Boolean is one byte: what lies after it in the object (left as the collector's memory had it)
// is no part of its value.
TEST(ScriptGlue, ABoxedBooleanIsReadAsItsOneByte)
{
    for (MonoBoolean value : {MonoBoolean(0), MonoBoolean(1)})
    {
        MonoObject* boxed = mono_value_box(mono_domain_get(), mono_get_boolean_class(), &value);
        ASSERT_NE(boxed, nullptr);
        ASSERT_EQ(mono_class_value_size(mono_get_boolean_class(), nullptr), 1);
        unsigned char* bytes = static_cast<unsigned char*>(mono_object_unbox(boxed));
        // Fills the bytes after the value with something nonzero. A reader that took four bytes
        // would then see true for a boxed false.
        bytes[1] = bytes[2] = bytes[3] = 0xA5;
        EXPECT_EQ(value != 0, MonoObjectToBool(boxed));
    }
}

TEST(ScriptGlue, StackTextLineAndPath)
{
    struct Case
    {
        char const* text;
        char const* path;
        int line;
    };
    // The first frame with a relative path wins, even after an absolute one, as with
    // Scripts/Run.cs:9. An absolute path is the fallback when no relative one follows. Text
    // without a complete location gives an empty path and line -1.
    Case const cases[] = {
        {"E: m\nA:B() (at Assets/Ball.cs:42)\n", "Assets/Ball.cs", 42},
        {"E\nX:Y() (at /usr/lib/mono/x.cs:7)\nA:B() (at Scripts/Run.cs:9)\n", "Scripts/Run.cs", 9},
        {"E\nX:Y() (at /abs/only.cs:3)\n", "/abs/only.cs", 3},
        // A frame without debug information names no file: a later script frame is the place
        {"E\nR:Invoke() (at <4f2a9c01>:0)\nA:B() (at Scripts/Run.cs:9)\n", "Scripts/Run.cs", 9},
        {"E\nX:Y() (at /abs/x.cs:3)\nR:Invoke() (at <4f2a9c01>:0)\nA:B() (at Run.cs:5)\n", "Run.cs", 5},
        {"no location", "", -1},
        {"(at missing colon", "", -1},
    };
    for (Case const& c : cases)
    {
        // Starts at 0 so that an expected -1 shows the function wrote the value itself.
        int line = 0;
        std::string path;
        ExceptionToLineAndPath(c.text, line, path);
        EXPECT_EQ(path, c.path) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

// The folder that holds every script file, by whole folder names; paths below it become relative.
TEST(ScriptGlue, ScriptFilesAreNamedBelowTheirCommonFolder)
{
    struct Case
    {
        std::vector<std::string> files;
        char const* folder;
    };
    // Scripts and Scriptsx share their first letters but not a folder name, so the answer is /g.
    // Files that share just the root give an empty folder, and a relative path is left out of the
    // comparison.
    Case const cases[] = {
        {{"/g/Scripts/Ball.cs", "/g/Scripts/Paddle.cs"}, "/g/Scripts"},
        {{"/g/Scripts/Ball.cs", "/g/Menus/Title.cs", "/g/Scripts/AI/Boss.cs"}, "/g"},
        {{"/g/Scripts/Ball.cs", "/g/Scriptsx/Paddle.cs"}, "/g"},
        {{"/a/x.cs", "/b/y.cs"}, ""},
        {{"relative.cs", "/g/Scripts/Ball.cs"}, "/g/Scripts"},
        {{}, ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.folder, CommonSourceFolder(c.files)) << (c.files.empty() ? "none" : c.files[0]);
    // The folder is global state, so the manager's own is put back further down, before the last
    // check and later tests use it.
    SetScriptSourceFolder("/g");
    EXPECT_EQ("Scripts/Ball.cs", ScriptSourcePath("/g/Scripts/Ball.cs"));
    EXPECT_EQ("/gx/Ball.cs", ScriptSourcePath("/gx/Ball.cs")) << "a folder of a longer name is another";
    // A file outside the folder keeps its full path.
    EXPECT_EQ("/usr/lib/mono/x.cs", ScriptSourcePath("/usr/lib/mono/x.cs"));
    SetScriptSourceFolder(GetMonoManager()->GameScriptSourceFolder());
    std::string const fixtures = KRELO_FIXTURES;
    // Cutting the fixtures path at its last slash gives the parent folder, from which the test
    // scripts are reached.
    EXPECT_EQ("TestScripts.cs", ScriptSourcePath(fixtures.substr(0, fixtures.rfind('/')) + "/Mono/managed/TestScripts.cs"))
        << "the test scripts' folder";
}

TEST(ScriptGlue, ClassTableWalksUpToTheNearestManagedClass)
{
    MonoManager* manager = GetMonoManager();
    struct Case
    {
        int classID;
        char const* managed;
    };
    // A class with a managed counterpart maps to it directly. BehaviourManager and MonoScript have
    // none, so the nearest ancestor that has one answers: Object for the first, TextAsset for the
    // second.
    Case const cases[] = {{ClassID(GameObject), "GameObject"},     {ClassID(Transform), "Transform"},
                          {ClassID(MonoBehaviour), "MonoBehaviour"}, {ClassID(BehaviourManager), "Object"},
                          {ClassID(MonoScript), "TextAsset"},      {ClassID(Object), "Object"}};
    for (Case const& c : cases)
    {
        MonoClass* klass = manager->ClassIDToMonoClass(c.classID);
        ASSERT_NE(klass, nullptr) << c.classID;
        EXPECT_STREQ(mono_class_get_name(klass), c.managed);
    }
    EXPECT_EQ(GetClassIDFromMonoClass(manager->ClassIDToMonoClass(ClassID(Transform))), ClassID(Transform));
    // The way back is not a plain inverse: scriptableObject leads to MonoBehaviour's ID, and a
    // class outside the engine's table, such as System.Object, gives -1.
    EXPECT_EQ(GetClassIDFromMonoClass(manager->GetCommonClasses().scriptableObject), ClassID(MonoBehaviour));
    EXPECT_EQ(GetClassIDFromMonoClass(mono_get_object_class()), -1);
    // Every common class and required method was found
    EXPECT_NE(manager->GetCommonClasses().extractStringFromException, nullptr);
    EXPECT_NE(manager->GetCommonClasses().invokeMember, nullptr);
    EXPECT_NE(manager->GetCommonClasses().iEnumerator, nullptr);
    // Unlike the entries above, this one is expected to be null here, so its absence does not stop
    // the manager from starting.
    EXPECT_EQ(manager->GetCommonClasses().cullAllTerrains, nullptr);
}
} // namespace
