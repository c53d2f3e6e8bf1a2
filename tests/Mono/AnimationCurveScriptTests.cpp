// Float curves in scripts: the AnimationCurve and Keyframe API driven from C#, and behaviours whose
// curve fields go through every transfer kind (type tree, streamed, byte-swapped, tolerant, remap).

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <algorithm>
#include <cstring>

namespace
{
using Bytes = std::vector<UInt8>;

// Finds a static method of CurveProbes by name and parameter count and runs it. A missing method
// and a thrown exception both give null and record a failure that does not stop the test, so
// callers assert on the result before they unbox or convert it.
MonoObject* InvokeStatic(char const* method, void** arguments, int count)
{
    MonoClass* probes = GetMonoManager()->GetMonoClass("CurveProbes", "");
    MonoMethod* found = probes != nullptr ? mono_class_get_method_from_name(probes, method, count) : nullptr;
    EXPECT_NE(found, nullptr) << method;
    if (found == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return exception == nullptr ? result : nullptr;
}

class CurveFieldTest : public ScriptHostTest
{
protected:
    MonoBehaviour* Holder()
    {
        // The behaviour gets its script directly and has no game object, so its fields can be
        // transferred without a scene around it.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        behaviour->SetScript(Script("CurveHolder"), nullptr);
        m_Objects.push_back(behaviour);
        return behaviour;
    }
    std::string Report(MonoBehaviour* behaviour)
    {
        MonoObject* text = CallMethodChecked(behaviour->GetInstance(), "Report", nullptr, behaviour);
        // The placeholder stands in for a report that could not be made, so the comparison fails
        // with readable text and no null string is converted.
        return text != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(text)) : "<none>";
    }
};

// Looks at direct children only and returns a pointer into the given tree, valid as long as that
// tree is. An absent name gives null, which is how a field left out of the tree is recognised.
TypeTree const* Child(TypeTree const& tree, char const* name)
{
    for (TypeTree const& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

TEST_F(ScriptHostTest, AnimationCurveApiFromScripts)
{
    ScriptLog log;
    // The expected quarter and half follow from the segment's formula: at s = 0.25 it is 3 *
    // 0.0625 - 2 * 0.015625 = 0.15625, at s = 0.5 it is 0.75 - 0.25 = 0.5.
    MonoObject* result = InvokeStatic("Keys", nullptr, 0);
    ASSERT_NE(result, nullptr);
    // Values of the flat unit segment 3s² − 2s³; smoothing of (0,0) (1,1) (2,0): slopes 0 and −1
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(result)),
              "empty=0,0 sorted=0,1 half=0.5 quarter=0.15625 before=0 after=1 same=-1,2,1 wrap=ClampForever,ClampForever"
              " loop=Loop,True once=ClampForever smooth=2,0,-1 moved=2,3,4 removed=2,2 tangent=4"
              " badIndex=IndexOutOfRangeException,IndexOutOfRangeException,IndexOutOfRangeException,"
              "IndexOutOfRangeException setKeys=3:2,3,5 nullKeys=0");

    // Dropped curves free their native curves in their finalizers
    int count = 2000;
    // Mono takes a value type argument by address, hence the pointer to count; the returned int
    // comes back boxed.
    void* arguments[] = {&count};
    MonoObject* churned = InvokeStatic("Churn", arguments, 1);
    ASSERT_NE(churned, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(churned)), count);
    // The log was opened before the first call, so this covers both the key operations and the
    // churn.
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(CurveFieldTest, CurveFieldsInEveryTransferKind)
{
    MonoBehaviour* holder = Holder();
    CallMethodChecked(holder->GetInstance(), "Fill", nullptr, holder);
    // Taken before anything is written, because writing changes the holder: its null curve field
    // is filled.
    std::string const filled = Report(holder);

    // Type tree: the curve's own stored form under the field's name
    TypeTree tree;
    // The tolerant read further down uses this tree again, so it has to describe the same script
    // as the bytes written below.
    GenerateTypeTree(*holder, &tree);
    TypeTree const* curve = Child(tree, "curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->m_TypeName, "AnimationCurve");
    // Only this bit is compared; other flags may be set as well.
    EXPECT_EQ(curve->m_MetaFlags & 0x800, 0x800);
    ASSERT_EQ(curve->m_Children.size(), 3u);
    EXPECT_EQ(curve->m_Children.front().m_Name, "m_Curve");
    // The path goes from m_Curve to its first child and from there to that node's last child,
    // which is the type of one element.
    EXPECT_EQ(curve->m_Children.front().m_Children.front().m_Children.back().m_TypeName, "Keyframe");
    EXPECT_EQ(Child(*Child(tree, "box"), "inside")->m_TypeName, "AnimationCurve");
    EXPECT_EQ(Child(tree, "notStored"), nullptr);

    // The writer gives the null field a curve of its own
    Bytes bytes;
    WriteObjectToVector(*holder, &bytes);
    // Only the second section of the report may differ. For "A | B | C" the first part gives A,
    // the search resumed 3 characters on, past the first separator, finds the second one, and the
    // rest gives " | C".
    EXPECT_EQ(Report(holder), filled.substr(0, filled.find(" | ")) + " | 0:ClampForever/ClampForever" +
                                  filled.substr(filled.find(" | ", filled.find(" | ") + 3)));
    // From here on this report is the reference: each reader below has to reproduce it from the
    // same stored record.
    std::string const written = Report(holder);
    EXPECT_NE(written.find("3:PingPong/Loop (0,0,0,0) (1,1,0,0) (2,0,-1,-1)"), std::string::npos) << written;
    EXPECT_NE(written.find("2:ClampForever/ClampForever (0,10,0,0) (4,30,0,0) tag=3"), std::string::npos) << written;

    // Streamed
    MonoBehaviour* streamed = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    m_Objects.push_back(streamed);
    // The new behaviour was given no script, so the script as well as the field values must come
    // out of the record.
    ReadObjectFromVector(streamed, bytes);
    EXPECT_EQ(Report(streamed), written);

    // Byte-swapped: every stored word is 4 bytes but the enabled flag at offset 8
    Bytes swapped = bytes;
    // Reversing the word at offset 8 would move the flag's byte to the word's far end: 01 00 00 00
    // would become 00 00 00 01 and the first byte would read as false.
    for (size_t offset = 0; offset + 4 <= swapped.size(); offset += 4)
        if (offset != 8)
            std::reverse(swapped.begin() + static_cast<std::ptrdiff_t>(offset), swapped.begin() + static_cast<std::ptrdiff_t>(offset) + 4);
    MonoBehaviour* swappedRead = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    m_Objects.push_back(swappedRead);
    {
        MemoryCacherRead cache(swapped.data(), static_cast<int>(swapped.size()));
        StreamedBinaryRead<true> reader;
        reader.Init(0);
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(swapped.size()));
        swappedRead->VirtualRedirectTransfer(reader);
        // Ending exactly at the size shows that the reader consumed the whole record, with no
        // field skipped or read twice.
        EXPECT_EQ(reader.GetCachedReader().End(), static_cast<int>(swapped.size()));
    }
    EXPECT_EQ(Report(swappedRead), written);

    // Tolerant reader against the stored tree
    MonoBehaviour* safe = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    m_Objects.push_back(safe);
    {
        MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
        SafeBinaryRead reader;
        // This reader is given the stored tree, so it can match fields to nodes rather than rely
        // on their order in the bytes.
        reader.Init(tree, 0, static_cast<int>(bytes.size()), nullptr, 0);
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        safe->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    EXPECT_EQ(Report(safe), written);

    // Remap leaves curves alone
    struct Identity : GenerateIDFunctor
    {
        // Every reference maps to itself, so a difference in the report after the remap could not
        // come from changed IDs.
        SInt32 GenerateInstanceID(SInt32 id, int) override { return id; }
    } identity;
    RemapPPtrTransfer remap(0);
    remap.SetGenerateIDFunctor(&identity);
    // The remap runs over an object that has already been read and works on its live fields; no
    // bytes are involved.
    streamed->VirtualRedirectTransfer(remap);
    EXPECT_EQ(Report(streamed), written);
}

TEST_F(CurveFieldTest, TolerantReadOfARecordWithoutCurvesGivesFreshCurves)
{
    // A record stored before the curve fields existed, then read under the current script
    MonoBehaviour* older = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    older->SetScript(Script("OlderCurveHolder"), nullptr);
    m_Objects.push_back(older);
    TypeTree tree;
    // Tree and bytes are both made from the older script, so they agree with each other and
    // neither has a node for the curves.
    GenerateTypeTree(*older, &tree);
    Bytes bytes;
    WriteObjectToVector(*older, &bytes);
    MonoScript* current = Script("CurveHolder");
    SInt32 const currentID = current->GetInstanceID();
    // The script reference's ID lies at offset 12, after the enabled flag's word at 8. Overwriting
    // it makes the record name CurveHolder while the tree still describes the older fields.
    std::memcpy(&bytes[12], &currentID, 4);

    MonoBehaviour* read = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    m_Objects.push_back(read);
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    SafeBinaryRead reader;
    reader.Init(tree, 0, static_cast<int>(bytes.size()), nullptr, 0);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    read->VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    // Fatal, because the report below calls a method of the script that the patched ID should have
    // selected.
    ASSERT_EQ(read->GetScript(), current);
    // Null curve fields receive curves even when their nodes are absent; the stored float is read; the
    // embedded class is made by its constructor and its absent curve stays unset
    EXPECT_EQ(Report(read), "0:ClampForever/ClampForever | 0:ClampForever/ClampForever | 4.5 | null tag=3 | -");
}
} // namespace
