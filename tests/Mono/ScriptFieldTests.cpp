// Script fields in behaviour records: which fields are stored and how the type tree describes them,
// streamed round trips with references and arrays, the byte-swapped reader, the tolerant reader
// against an older field layout, and stored counts that cannot be right.

#include "tests/Mono/MonoTestSupport.h"
#include "tests/Mono/ScriptFieldFuzzEntry.h"
#include "tests/Utilities/FuzzInputs.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConverters.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <cstring>

namespace
{
using Bytes = std::vector<UInt8>;

class ScriptFieldTest : public ScriptHostTest
{
protected:
    // A behaviour of the script without a game object.
    MonoBehaviour* Standalone(char const* className)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        behaviour->SetScript(Script(className), nullptr);
        m_Objects.push_back(behaviour);
        return behaviour;
    }
    Krelo::GameObject* Holder()
    {
        Krelo::GameObject* holder = CreateGameObject("Holder", "Transform", nullptr);
        m_Objects.push_back(holder);
        return holder;
    }
    MonoBehaviour* Fresh()
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        m_Objects.push_back(behaviour);
        return behaviour;
    }
    std::string Describe(MonoBehaviour* behaviour)
    {
        MonoObject* text = CallMethodChecked(behaviour->GetInstance(), "Describe", nullptr, behaviour);
        return text != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(text)) : "<none>";
    }
    void SetValues(MonoBehaviour* probe, Object* target, MonoBehaviour* other)
    {
        MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(probe->GetInstance()), "SetValues", 2);
        void* arguments[] = {ObjectToMonoObjectImpl(target), other != nullptr ? other->GetInstance() : nullptr};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, probe->GetInstance(), arguments, &exception);
        ASSERT_EQ(exception, nullptr);
    }
    static void ReadSafe(TypeTree const& stored, Bytes& bytes, MonoBehaviour& behaviour)
    {
        MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
        SafeBinaryRead reader;
        reader.Init(stored, 0, static_cast<int>(bytes.size()), nullptr, 0);
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        behaviour.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
};

// The node of a field below the record's root.
TypeTree const* FieldChild(TypeTree const& tree, char const* name)
{
    for (TypeTree const& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

TEST_F(ScriptFieldTest, StoredFieldsAndTheirTypeTree)
{
    MonoBehaviour* probe = Standalone("FieldProbe");
    TypeTree tree;
    GenerateTypeTree(*probe, &tree);
    struct Row
    {
        char const* name;
        char const* type;
        int children;
    };
    // In declaration order, after the engine fields
    Row const rows[] = {
        {"m_GameObject", "PPtr<GameObject>", 2}, {"m_Enabled", "bool", 0},  {"m_Script", "PPtr<MonoScript>", 2},
        {"m_Name", "string", 1},                 {"flag", "UInt8", 0},       {"count", "int", 0},
        {"speed", "float", 0},                   {"precise", "double", 0},   {"label", "string", 1},
        {"offset", "Vector3f", 3},               {"v4", "Vector3f", 4},      {"tint", "ColorRGBA", 4},
        {"mask", "BitField", 1},                 {"mode", "int", 0},         {"target", "PPtr<$Transform>", 2},
        {"other", "PPtr<$FieldProbe>", 2},       {"numbers", "vector", 1},   {"words", "vector", 1},
        {"targets", "vector", 1},                {"inner", "InnerData", 2},
    };
    ASSERT_EQ(tree.m_Children.size(), sizeof(rows) / sizeof(rows[0]));
    size_t index = 0;
    for (TypeTree const& child : tree.m_Children)
    {
        Row const& row = rows[index++];
        EXPECT_EQ(child.m_Name, row.name);
        EXPECT_EQ(child.m_TypeName, row.type) << row.name;
        EXPECT_EQ(static_cast<int>(child.m_Children.size()), row.children) << row.name;
        if (index > 4)
        {
            EXPECT_EQ(child.m_MetaFlags & 0x800, 0x800) << row.name;
        }
    }
    // The bool is aligned after; array elements name their class
    EXPECT_NE(FieldChild(tree, "flag")->m_MetaFlags & kAlignBytesFlag, 0);
    TypeTree const& targetsArray = FieldChild(tree, "targets")->m_Children.front();
    ASSERT_EQ(targetsArray.m_Children.size(), 2u);
    EXPECT_EQ(targetsArray.m_Children.back().m_TypeName, "PPtr<$Transform>");
    EXPECT_EQ(FieldChild(tree, "numbers")->m_Children.front().m_Children.back().m_TypeName, "int");
    EXPECT_EQ(FieldChild(*FieldChild(tree, "inner"), "y")->m_TypeName, "string");
}

TEST_F(ScriptFieldTest, StreamedRoundTripWithReferencesArraysAndEmbeddedClasses)
{
    MonoBehaviour* probe = Standalone("FieldProbe");
    probe->SetName("Probe");
    MonoBehaviour* other = Behaviour("Other", "FieldProbe");
    Krelo::GameObject* holder = Holder();
    SetValues(probe, holder->QueryComponent<Transform>(), other);
    std::string const written = Describe(probe);
    EXPECT_EQ(written, "True -42 3.25 0.33333333333333331 héllo 1,2,3 4,5,6,7 0.5,1 129 C Y Holder Other [1,2,3] "
                       "[a,null,ccc] [Holder,null] 11:deep null 99 30");

    Bytes bytes;
    WriteObjectToVector(*probe, &bytes);
    MonoBehaviour* copy = Fresh();
    ReadObjectFromVector(copy, bytes);
    // Null strings come back empty; unsupported fields (enum of one byte, long) and private fields keep
    // their constructor values; the unserializable class stays null
    EXPECT_EQ(Describe(copy), "True -42 3.25 0.33333333333333331 héllo 1,2,3 4,5,6,7 0.5,1 129 C X Holder Other [1,2,3] "
                              "[a,,ccc] [Holder,null] 11:deep null 0 3");

    // A private field is stored when its class asks for it
    MonoBehaviour* secret = Standalone("PrivateProbe");
    int value = 77;
    void* arguments[] = {&value};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(secret->GetClass(), "SetSecret", 1), secret->GetInstance(), arguments,
                        &exception);
    Bytes secretBytes;
    WriteObjectToVector(*secret, &secretBytes);
    MonoBehaviour* secretCopy = Fresh();
    ReadObjectFromVector(secretCopy, secretBytes);
    EXPECT_EQ(Describe(secretCopy), "77");
}

TEST_F(ScriptFieldTest, ReferencesOfAnotherClassReadAsNull)
{
    MonoBehaviour* probe = Standalone("FieldProbe");
    Krelo::GameObject* holder = Holder();
    SetValues(probe, holder->QueryComponent<Transform>(), nullptr);
    Bytes bytes;
    WriteObjectToVector(*probe, &bytes);
    // The stored target now names the game object, not a Transform
    SInt32 const transformID = holder->QueryComponent<Transform>()->GetInstanceID();
    SInt32 const gameObjectID = holder->GetInstanceID();
    size_t replaced = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    {
        SInt32 word;
        std::memcpy(&word, &bytes[i], 4);
        if (word == transformID)
        {
            std::memcpy(&bytes[i], &gameObjectID, 4);
            replaced++;
        }
    }
    ASSERT_EQ(replaced, 2u);
    MonoBehaviour* copy = Fresh();
    ReadObjectFromVector(copy, bytes);
    std::string const described = Describe(copy);
    EXPECT_NE(described.find(" null null [1,2,3] [a,,ccc] [null,null] "), std::string::npos) << described;
}

TEST_F(ScriptFieldTest, ByteSwappedRecordReadsNumbersAndLeavesBytes)
{
    MonoBehaviour* swapped = Standalone("SwapProbe");
    Bytes bytes;
    WriteObjectToVector(*swapped, &bytes);
    // Layout: game object (8), enabled + padding (4), script (8), empty name (4), a, b, c (8), d, e (padded)
    ASSERT_EQ(bytes.size(), 48u);
    for (size_t offset : {0, 4, 12, 16, 20, 24, 28})
        std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 4);
    std::reverse(bytes.begin() + 32, bytes.begin() + 40);
    MonoBehaviour* copy = Fresh();
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    StreamedBinaryRead<true> reader;
    reader.Init(0);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    copy->VirtualRedirectTransfer(reader);
    EXPECT_EQ(reader.GetCachedReader().End(), static_cast<int>(bytes.size()));
    EXPECT_EQ(Describe(copy), "16909060 2.5 -0.125 True 171");
}

TEST_F(ScriptFieldTest, TolerantReadAgainstAnOlderLayout)
{
    // The older record: its fields under the current script
    MonoBehaviour* older = Standalone("OlderFieldShape");
    TypeTree tree;
    GenerateTypeTree(*older, &tree);
    Bytes bytes;
    WriteObjectToVector(*older, &bytes);
    MonoScript* current = Script("FieldProbe");
    SInt32 const currentID = current->GetInstanceID();
    std::memcpy(&bytes[12], &currentID, 4);

    InitializeStdConverters();
    MonoBehaviour* copy = Fresh();
    ReadSafe(tree, bytes, *copy);
    ASSERT_EQ(copy->GetScript(), current);
    // speed converted from double; v4 takes x, y, z and keeps w; label read; absent arrays become empty
    // arrays, the rest keep their values
    EXPECT_EQ(Describe(copy), "False 7 6.5 0.25 old 0,0,0 8,9,10,0 0,0 0 A X null null [] [] [] 5:inner null 0 3");
}

TEST_F(ScriptFieldTest, CountsThatCannotFitAreRefused)
{
    MonoBehaviour* probe = Standalone("FieldProbe");
    SetValues(probe, nullptr, nullptr);
    Bytes bytes;
    WriteObjectToVector(*probe, &bytes);
    // The numbers count follows two null references after the layer mask and the mode
    SInt32 three = 3;
    auto found = std::search(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(&three), reinterpret_cast<UInt8*>(&three) + 4);
    ASSERT_NE(found, bytes.end());
    struct Case
    {
        SInt32 count;
    };
    Case const cases[] = {{0x7fffffff}, {-1}, {1 << 30}};
    for (Case const& c : cases)
    {
        Bytes damaged = bytes;
        std::memcpy(&damaged[static_cast<size_t>(found - bytes.begin())], &c.count, 4);
        ScriptLog log;
        MonoBehaviour* copy = Fresh();
        ReadObjectFromVector(copy, damaged);
        std::string const described = Describe(copy);
        EXPECT_NE(described.find(" [] "), std::string::npos) << c.count << " " << described;
        EXPECT_FALSE(log.Messages().empty()) << c.count;
    }
    // A truncated record reads what is there
    Bytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    ScriptLog log;
    MonoBehaviour* copy = Fresh();
    ReadObjectFromVector(copy, truncated);
    EXPECT_FALSE(log.Messages().empty());
}

// Damaged records (bytes changed at random, cut short) through the streamed and the tolerant reader:
// messages, never a crash or a read outside the record.
TEST_F(ScriptFieldTest, DamagedRecordsAreReadWithoutHarm)
{
    MonoBehaviour* probe = Standalone("FieldProbe");
    Krelo::GameObject* holder = Holder();
    SetValues(probe, holder->QueryComponent<Transform>(), nullptr);
    TypeTree tree;
    GenerateTypeTree(*probe, &tree);
    Bytes bytes;
    WriteObjectToVector(*probe, &bytes);
    std::mt19937 random(14);
    ScriptLog log;
    for (int round = 0; round < 200; ++round)
    {
        Bytes damaged = bytes;
        int const changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i)
            damaged[random() % damaged.size()] = static_cast<UInt8>(random());
        if (round % 3 == 0)
            damaged.resize(random() % damaged.size());
        Bytes streamed = damaged;
        MonoBehaviour* copy = Fresh();
        ReadObjectFromVector(copy, streamed);
        MonoBehaviour* tolerant = Fresh();
        ReadSafe(tree, damaged, *tolerant);
        m_Objects.pop_back();
        m_Objects.pop_back();
        DestroyObject(copy);
        DestroyObject(tolerant);
    }
    EXPECT_FALSE(log.Messages().empty());
}
// Arrays of embedded classes: the type tree's prototype element, null slots made on the way, every
// reading kind sizing the array to the stored count, references inside elements remapped.
TEST_F(ScriptFieldTest, ArraysOfEmbeddedClasses)
{
    MonoBehaviour* probe = Standalone("SlotsProbe");
    Krelo::GameObject* holder = Holder();
    MonoMethod* fill = mono_class_get_method_from_name(probe->GetClass(), "Fill", 1);
    void* arguments[] = {ObjectToMonoObjectImpl(holder->QueryComponent<Transform>())};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(fill, probe->GetInstance(), arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(Describe(probe), "10:ten;null;30:inner; 2/Holder/5:nested,;");

    TypeTree tree;
    GenerateTypeTree(*probe, &tree);
    TypeTree const* items = FieldChild(tree, "items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->m_TypeName, "InnerData");
    EXPECT_EQ(items->m_MetaFlags & 0x800, 0x800);
    ASSERT_EQ(items->m_Children.size(), 1u);
    TypeTree const& array = items->m_Children.front();
    EXPECT_TRUE(array.m_IsArray);
    ASSERT_EQ(array.m_Children.size(), 2u);
    EXPECT_EQ(array.m_Children.back().m_TypeName, "Generic Mono");
    EXPECT_NE(FieldChild(array.m_Children.back(), "y"), nullptr);
    TypeTree const& slot = FieldChild(tree, "slots")->m_Children.front().m_Children.back();
    EXPECT_EQ(FieldChild(slot, "target")->m_TypeName, "PPtr<$Transform>");
    EXPECT_EQ(FieldChild(slot, "inner")->m_TypeName, "InnerData");

    // The writer fills the null slot with a new element; streamed and tolerant readers read them all
    Bytes bytes;
    WriteObjectToVector(*probe, &bytes);
    std::string const expected = "10:ten;5:inner;30:inner; 2/Holder/5:nested,;";
    EXPECT_EQ(Describe(probe), expected);
    MonoBehaviour* streamed = Fresh();
    ReadObjectFromVector(streamed, bytes);
    EXPECT_EQ(Describe(streamed), expected);
    MonoBehaviour* tolerant = Fresh();
    Bytes copy = bytes;
    ReadSafe(tree, copy, *tolerant);
    EXPECT_EQ(Describe(tolerant), expected);

    // Remapping reaches the references inside elements
    struct DropOne : GenerateIDFunctor
    {
        SInt32 GenerateInstanceID(SInt32 id, int metaFlags) override
        {
            if (id != dropped)
                return id;
            seenFlags = metaFlags;
            return 0;
        }
        SInt32 dropped = 0;
        int seenFlags = 0;
    } functor;
    functor.dropped = holder->QueryComponent<Transform>()->GetInstanceID();
    RemapPPtrTransfer remap(0);
    remap.SetGenerateIDFunctor(&functor);
    streamed->VirtualRedirectTransfer(remap);
    EXPECT_EQ(Describe(streamed), "10:ten;5:inner;30:inner; 2/null/5:nested,;");
    EXPECT_EQ(functor.seenFlags & 0x800, 0x800);

    // A stored count the record cannot hold reads as an empty array with a message
    SInt32 three = 3;
    auto found = std::search(bytes.begin() + 24, bytes.end(), reinterpret_cast<UInt8*>(&three), reinterpret_cast<UInt8*>(&three) + 4);
    ASSERT_NE(found, bytes.end());
    SInt32 const huge = 1 << 29;
    std::memcpy(&*found, &huge, 4);
    ScriptLog log;
    MonoBehaviour* damaged = Fresh();
    ReadObjectFromVector(damaged, bytes);
    EXPECT_EQ(Describe(damaged).substr(0, 1), " ");
    EXPECT_FALSE(log.Messages().empty());
}
// Classes whose stored description doubles at every level of nesting (two arrays of their own class,
// or two classes holding two of each other) are refused whole, alike by every kind, with a message on
// reading; the transfer makes no objects for them.
TEST_F(ScriptFieldTest, ScriptsWhoseTypeTreeWouldExplodeAreRefused)
{
    for (char const* className : {"TwigProbe", "TickProbe"})
    {
        MonoBehaviour* probe = Standalone(className);
        TypeTree tree;
        GenerateTypeTree(*probe, &tree);
        ASSERT_EQ(tree.m_Children.size(), 4u) << className;
        EXPECT_EQ(tree.m_Children.back().m_Name, "m_Name") << className;

        CallMethodChecked(probe->GetInstance(), "Change", nullptr, probe);
        Bytes bytes;
        WriteObjectToVector(*probe, &bytes);
        EXPECT_EQ(Describe(probe), "6 null") << className;
        ScriptLog log;
        MonoBehaviour* copy = Fresh();
        ReadObjectFromVector(copy, bytes);
        EXPECT_EQ(copy->GetScript(), probe->GetScript()) << className;
        EXPECT_EQ(Describe(copy), "5 null") << className;
        EXPECT_EQ(log.Find("type tree nodes").size(), 1u) << className;
    }
}

// The script-field fuzz target's entry: undamaged records of each class read back exactly through
// the streamed and the tolerant reader; damaged ones and every input the fuzzer once kept are read
// without harm.
TEST_F(ScriptFieldTest, FuzzEntryReadsCleanAndDamagedRecords)
{
    InitScriptFieldFuzzing(kTestAssembly);
    ScriptLog log;
    for (uint8_t selector : {0, 1, 2, 8, 9, 10})
    {
        EXPECT_TRUE(FuzzScriptFieldRecord(&selector, 1)) << int(selector);
    }
    std::vector<std::vector<uint8_t>> inputs;
    for (int selector = 0; selector < 64; ++selector)
        for (size_t at : {13, 20, 28, 40, 60, 90})
        {
            std::vector<uint8_t> input(at + 4, 0);
            input[0] = static_cast<uint8_t>(selector);
            std::fill(input.begin() + static_cast<std::ptrdiff_t>(at) - 3, input.end(), 0x7f);
            inputs.push_back(input);
        }
    for (std::vector<uint8_t>& input : FuzzReplayInputs("scriptfields"))
        inputs.push_back(std::move(input));
    for (std::vector<uint8_t> const& input : inputs)
        FuzzScriptFieldRecord(input.data(), input.size());
    EXPECT_FALSE(log.Messages().empty());
    CleanupScriptFieldFuzzing();
}
} // namespace
