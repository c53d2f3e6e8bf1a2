#pragma once

// The stored fields of a script's managed instance, walked anew through the managed runtime for every
// transfer kind: which fields are stored and in which order (base classes first), the stored form of
// each supported type, object references (stored like engine references, typed "PPtr<$Class>"),
// one-dimensional arrays and embedded serializable classes. One template serves the six kinds; the
// classification of fields and everything that touches managed objects lives in plain functions.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptAnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <string>
#include <type_traits>
#include <vector>

struct CommonMonoClasses;

// Embedded classes deeper than this are not stored (a cycle through several classes would never end).
int const kMaxScriptDataDepth = 32;
// A script whose stored fields would describe more type-tree nodes than this stores none of them (two
// embedded fields that lead back to their class double the tree at every level).
long const kMaxScriptTypeTreeNodes = 65536;
int const kScriptFieldMetaFlags = 0x800;
int const kScriptByteFieldMetaFlags = 0x900;

// The stored kinds of script fields and array elements.
enum ScriptFieldKind
{
    kScriptFieldByte,
    kScriptFieldInt,
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector2,
    kScriptFieldVector3,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix,
    kScriptFieldColor,
    kScriptFieldLayerMask,
    kScriptFieldReference,
    kScriptFieldEmbedded,
    kScriptFieldArray,
    kScriptFieldAnimationCurve
};

// One stored field of one class level.
struct ScriptField
{
    MonoClassField* field;
    char const* name;
    int kind;
    // The field's class (references, embedded classes), or the array's element class.
    MonoClass* klass;
    // Arrays: the elements' kind.
    int elementKind;
    // References: "PPtr<$" + the class's name + ">"; embedded classes: the class's name.
    std::string typeName;
};

// The object and class level being transferred.
struct TransferScriptInstance
{
    MonoObject* instance = nullptr;
    MonoClass* klass = nullptr;
    bool transferPrivate = false;
    CommonMonoClasses const* common = nullptr;
    int depth = 0;

    static char const* GetTypeString() { return "Generic Mono"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A script reference while it is transferred: an instance ID stored as m_FileID, m_PathID, typed by
// the class it refers to.
struct MonoPPtr
{
    static constexpr bool kIsPersistentReference = true;
    SInt32 m_InstanceID = 0;
    char const* m_TypeName = "PPtr<$>";

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        pptr_detail::TransferReferenceWords(m_InstanceID, transfer);
    }
    void RemapInstanceID(RemapPPtrTransfer& transfer) { m_InstanceID = transfer.GetNewInstanceIDforOldInstanceID(m_InstanceID); }
};

template<>
struct SerializeTraits<MonoPPtr>
{
    typedef MonoPPtr value_type;
    static char const* GetTypeString(void* data = nullptr)
    {
        return data != nullptr ? static_cast<MonoPPtr*>(data)->m_TypeName : "PPtr<$>";
    }
    template<class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// A layer mask as stored.
struct ScriptBitField
{
    UInt32 m_Bits = 0;
    static constexpr bool kTransferHoldsNoReferences = true;
    static char const* GetTypeString() { return "BitField"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Bits, "m_Bits"); }
};

// Whether non-public fields of the class are stored: the class itself carries SerializePrivateVariables.
bool CalculateTransferPrivateVariables(MonoClass* klass, CommonMonoClasses const& common);
// The stored fields the class itself declares, in the runtime's order.
void GetScriptFields(MonoClass* klass, bool transferPrivate, CommonMonoClasses const& common, std::vector<ScriptField>& fields);
// The parent level to walk first, or null when the walk stops at the behaviour or scriptable-object base.
MonoClass* GetScriptDataParent(MonoClass* klass, CommonMonoClasses const& common);
// Whether the type tree of a script class's stored fields stays within kMaxScriptTypeTreeNodes: each
// field is a node, an array three more (array, size, element), and embedded classes count their fields
// down to kMaxScriptDataDepth.
bool ScriptTypeTreeFits(MonoClass* klass, CommonMonoClasses const& common);
void LogScriptTypeTreeTooLarge(MonoClass* klass);

namespace script_transfer
{
// Field memory and values.
void* FieldAddress(MonoObject* instance, MonoClassField* field);
MonoObject* GetFieldObject(MonoObject* instance, MonoClassField* field);
void SetFieldObject(MonoObject* instance, MonoClassField* field, void* value);
std::string GetFieldString(MonoObject* instance, MonoClassField* field);
void SetFieldString(MonoObject* instance, MonoClassField* field, std::string const& text);
// The wrapper an instance ID stands for when it is an instance of klass, else null.
MonoObject* ResolveReference(SInt32 instanceID, MonoClass* klass);
SInt32 ReferenceOf(MonoObject* object);
// The embedded object of the field, made (and stored) when null; null when none can be made. Without
// an owning instance an object is made without its constructor and stored nowhere.
MonoObject* PrepareEmbeddedObject(MonoObject* instance, MonoClassField* field, MonoClass* klass);
// Arrays of embedded classes: the field's array when it has count elements of klass, else a new one of
// count null slots stored into the field (none without an owner); the element at index, made by the
// class's constructor (and stored) when the slot is null.
MonoArray* ResizeEmbeddedArray(MonoObject* owner, MonoClassField* field, MonoArray* existing, MonoClass* klass, int count);
MonoObject* EmbeddedArrayElement(MonoArray* array, int index, MonoClass* klass);
// Calls Apply of a GUIStyle after its fields were read.
void ApplyIfGUIStyle(TransferScriptInstance const& data);
void LogTooDeep(MonoClass* klass);

// Arrays: the elements' bytes copied out of a managed array (none for null) and a new or reused array
// holding count elements copied in. elementSize is the native element size.
int ArrayLength(MonoArray* array);
void CopyFromArray(MonoArray* array, void* destination, int count, int elementSize);
MonoArray* ArrayForElements(MonoArray* existing, MonoClass* elementClass, int count, int elementSize, bool reuse);
void CopyIntoArray(MonoArray* array, void const* source, int count, int elementSize);
MonoObject* ArrayElementObject(MonoArray* array, int index);
void SetArrayElementObject(MonoArray* array, int index, MonoObject* value);
std::string ArrayElementString(MonoArray* array, int index);
} // namespace script_transfer

template<class T> void TransferScriptData(TransferScriptInstance& data, T& transfer);

namespace script_transfer
{
template<class T> constexpr bool kIsProxy = std::is_same<T, ProxyTransfer>::value;
template<class T> constexpr bool kIsSafe = std::is_same<T, SafeBinaryRead>::value;
template<class T> constexpr bool kIsRemap = std::is_same<T, RemapPPtrTransfer>::value;
template<class T> constexpr bool kIsWriter = std::is_same<T, StreamedBinaryWrite<false>>::value;
template<class T> constexpr bool kIsStreamedReader =
    std::is_same<T, StreamedBinaryRead<false>>::value || std::is_same<T, StreamedBinaryRead<true>>::value;

// A value of native type V transferred in the field's memory (a temporary without an instance).
template<class V, class T>
void TransferInPlace(MonoObject* instance, ScriptField const& field, T& transfer, int metaFlags)
{
    V temporary{};
    V* value = instance != nullptr ? static_cast<V*>(FieldAddress(instance, field.field)) : &temporary;
    if constexpr (kIsSafe<T>)
        transfer.TransferWithTypeString(*value, field.name, SerializeTraits<V>::GetTypeString(value), 0);
    else
        transfer.Transfer(*value, field.name, metaFlags);
}

template<class T>
void TransferString(MonoObject* instance, ScriptField const& field, T& transfer)
{
    if constexpr (kIsRemap<T>)
        return;
    else
    {
        std::string text;
        if (instance != nullptr && (kIsWriter<T> || kIsSafe<T>))
            text = GetFieldString(instance, field.field);
        if constexpr (kIsSafe<T>)
            transfer.TransferWithTypeString(text, field.name, "string", 0);
        else
            transfer.Transfer(text, field.name, kScriptFieldMetaFlags);
        if (instance != nullptr && T::ReadsData())
            SetFieldString(instance, field.field, text);
    }
}

// A curve field in the native curve's stored form; a null field receives a new curve first.
template<class T>
void TransferAnimationCurve(MonoObject* instance, ScriptField const& field, T& transfer)
{
    AnimationCurve temporary;
    AnimationCurve* curve = PrepareAnimationCurveTransfer(instance, field.field, field.klass);
    if (curve == nullptr)
        curve = &temporary;
    if constexpr (kIsSafe<T>)
        transfer.TransferWithTypeString(*curve, field.name, "AnimationCurve", 0);
    else
        transfer.Transfer(*curve, field.name, kScriptFieldMetaFlags);
}

template<class T>
void TransferReference(MonoObject* instance, ScriptField const& field, T& transfer)
{
    MonoPPtr reference;
    reference.m_TypeName = field.typeName.c_str();
    if (instance != nullptr && !kIsStreamedReader<T> && !kIsProxy<T>)
        reference.m_InstanceID = ReferenceOf(GetFieldObject(instance, field.field));
    transfer.TransferWithTypeString(reference, field.name, reference.m_TypeName, kIsSafe<T> ? 0 : kScriptFieldMetaFlags);
    if (instance != nullptr && (T::ReadsData() || kIsRemap<T>))
        SetFieldObject(instance, field.field, ResolveReference(reference.m_InstanceID, field.klass));
}

// Arrays of one native element type.
template<class E, class T>
void TransferArrayBuiltins(MonoObject* instance, ScriptField const& field, T& transfer)
{
    if constexpr (kIsRemap<T>)
        return;
    else
    {
        std::vector<E> values;
        MonoArray* array = instance != nullptr ? reinterpret_cast<MonoArray*>(GetFieldObject(instance, field.field)) : nullptr;
        if (kIsWriter<T> || kIsSafe<T>)
        {
            values.resize(static_cast<size_t>(ArrayLength(array)));
            CopyFromArray(array, values.data(), static_cast<int>(values.size()), sizeof(E));
        }
        if constexpr (kIsSafe<T>)
            transfer.TransferWithTypeString(values, field.name, "vector", 0);
        else
            transfer.Transfer(values, field.name, kScriptFieldMetaFlags);
        if (instance == nullptr || !T::ReadsData())
            return;
        MonoArray* result = ArrayForElements(array, field.klass, static_cast<int>(values.size()), sizeof(E), kIsSafe<T>);
        CopyIntoArray(result, values.data(), static_cast<int>(values.size()), sizeof(E));
        SetFieldObject(instance, field.field, result);
    }
}

template<class T>
void TransferArrayString(MonoObject* instance, ScriptField const& field, T& transfer)
{
    if constexpr (kIsRemap<T>)
        return;
    else
    {
        std::vector<std::string> values;
        MonoArray* array = instance != nullptr ? reinterpret_cast<MonoArray*>(GetFieldObject(instance, field.field)) : nullptr;
        if (kIsWriter<T> || kIsSafe<T>)
        {
            int const count = ArrayLength(array);
            for (int i = 0; i < count; ++i)
                values.push_back(ArrayElementString(array, i));
        }
        if constexpr (kIsSafe<T>)
            transfer.TransferWithTypeString(values, field.name, "vector", 0);
        else
            transfer.Transfer(values, field.name, kScriptFieldMetaFlags);
        if (instance == nullptr || !T::ReadsData())
            return;
        MonoArray* result = ArrayForElements(nullptr, field.klass, static_cast<int>(values.size()), 0, false);
        for (size_t i = 0; i < values.size(); ++i)
        {
            MonoObject* text = reinterpret_cast<MonoObject*>(mono_string_new_len(mono_domain_get(), values[i].data(),
                                                                                static_cast<unsigned>(values[i].size())));
            SetArrayElementObject(result, static_cast<int>(i), text);
        }
        SetFieldObject(instance, field.field, result);
    }
}

template<class T>
void TransferArrayPPtr(MonoObject* instance, ScriptField const& field, T& transfer)
{
    std::vector<MonoPPtr> references;
    MonoArray* array = instance != nullptr ? reinterpret_cast<MonoArray*>(GetFieldObject(instance, field.field)) : nullptr;
    if constexpr (kIsProxy<T>)
    {
        // The element node names the element class
        transfer.BeginTransfer(field.name, "vector", reinterpret_cast<char*>(&references), kScriptFieldMetaFlags);
        long count = 0;
        transfer.BeginArrayTransfer("Array", "Array", count, 0);
        MonoPPtr prototype;
        prototype.m_TypeName = field.typeName.c_str();
        transfer.Transfer(prototype, "data", 0);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    else
    {
        if (!kIsStreamedReader<T>)
        {
            int const count = ArrayLength(array);
            references.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                references[static_cast<size_t>(i)].m_InstanceID = ReferenceOf(ArrayElementObject(array, i));
                references[static_cast<size_t>(i)].m_TypeName = field.typeName.c_str();
            }
        }
        if constexpr (kIsSafe<T>)
            transfer.TransferWithTypeString(references, field.name, "vector", 0);
        else
            transfer.Transfer(references, field.name, kScriptFieldMetaFlags);
        if (instance == nullptr || !(T::ReadsData() || kIsRemap<T>))
            return;
        MonoArray* result = kIsRemap<T> ? array : ArrayForElements(nullptr, field.klass, static_cast<int>(references.size()), 0, false);
        if (result == nullptr)
            return;
        for (size_t i = 0; i < references.size(); ++i)
            SetArrayElementObject(result, static_cast<int>(i), ResolveReference(references[i].m_InstanceID, field.klass));
        SetFieldObject(instance, field.field, result);
    }
}

template<class T>
void TransferArray(MonoObject* instance, ScriptField const& field, T& transfer)
{
    switch (field.elementKind)
    {
    case kScriptFieldByte: TransferArrayBuiltins<unsigned char>(instance, field, transfer); break;
    case kScriptFieldInt: TransferArrayBuiltins<SInt32>(instance, field, transfer); break;
    case kScriptFieldFloat: TransferArrayBuiltins<float>(instance, field, transfer); break;
    case kScriptFieldVector2: TransferArrayBuiltins<Vector2f>(instance, field, transfer); break;
    case kScriptFieldVector3: TransferArrayBuiltins<Vector3f>(instance, field, transfer); break;
    case kScriptFieldVector4: TransferArrayBuiltins<Vector4f>(instance, field, transfer); break;
    case kScriptFieldRect: TransferArrayBuiltins<Rectf>(instance, field, transfer); break;
    case kScriptFieldQuaternion: TransferArrayBuiltins<Quaternionf>(instance, field, transfer); break;
    case kScriptFieldMatrix: TransferArrayBuiltins<Matrix4x4f>(instance, field, transfer); break;
    case kScriptFieldColor: TransferArrayBuiltins<ColorRGBAf>(instance, field, transfer); break;
    case kScriptFieldLayerMask: TransferArrayBuiltins<ScriptBitField>(instance, field, transfer); break;
    case kScriptFieldString: TransferArrayString(instance, field, transfer); break;
    case kScriptFieldReference: TransferArrayPPtr(instance, field, transfer); break;
    default: break;
    }
}

// Arrays of embedded classes: a count, then each element's stored fields. Elements that a kind visits
// and finds null are made first; the readers size the field's array to the stored count.
template<class T>
void TransferArrayEmbedded(TransferScriptInstance const& owner, ScriptField const& field, T& transfer)
{
    if (owner.depth + 1 > kMaxScriptDataDepth)
    {
        if (T::ReadsData())
            LogTooDeep(field.klass);
        return;
    }
    TransferScriptInstance element;
    element.klass = field.klass;
    element.transferPrivate = CalculateTransferPrivateVariables(field.klass, *owner.common);
    element.common = owner.common;
    element.depth = owner.depth + 1;
    MonoArray* array = owner.instance != nullptr ? reinterpret_cast<MonoArray*>(GetFieldObject(owner.instance, field.field)) : nullptr;
    if constexpr (kIsProxy<T>)
    {
        // One prototype element without an instance describes them all
        transfer.BeginTransfer(field.name, field.typeName.c_str(), nullptr, kScriptFieldMetaFlags);
        long count = 0;
        transfer.BeginArrayTransfer("Array", "Array", count, 0);
        transfer.Transfer(element, "data", 0);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<T>)
    {
        transfer.PushMetaFlag(kScriptFieldMetaFlags);
        for (int i = 0; i < ArrayLength(array); ++i)
        {
            element.instance = EmbeddedArrayElement(array, i, field.klass);
            transfer.Transfer(element, "data", 0);
        }
        transfer.PopMetaFlag();
    }
    else if constexpr (kIsSafe<T>)
    {
        ConverterFunction* converter = nullptr;
        int const found = transfer.BeginTransfer(field.name, field.typeName.c_str(), &converter);
        if (found == SafeBinaryRead::kFieldAbsent)
            return;
        long count = ArrayLength(array);
        if (found > 0 && transfer.BeginArrayTransfer("Array", "Array", count))
        {
            array = ResizeEmbeddedArray(owner.instance, field.field, array, field.klass, static_cast<int>(count));
            int const elementFound = count != 0 ? transfer.BeginTransfer("data", TransferScriptInstance::GetTypeString(), nullptr)
                                                : SafeBinaryRead::kFieldAbsent;
            transfer.GetCurrentArray()->nextIndex = 0;
            if (elementFound == SafeBinaryRead::kFieldMatchesFixed)
            {
                // Elements of one size are read by position
                SafeBinaryRead::StackedInfo* node = transfer.GetCurrentNode();
                int const elementSize = node->node->m_ByteSize;
                int const base = node->bytePosition;
                for (int i = 0; i < count; ++i)
                {
                    int const position = static_cast<int>(base + static_cast<long long>(elementSize) * i);
                    node->bytePosition = position;
                    node->cachedBytePosition = position;
                    node->cachedChild = node->node->m_Children.begin();
                    transfer.GetCurrentArray()->nextIndex++;
                    element.instance = EmbeddedArrayElement(array, i, field.klass);
                    TransferScriptData(element, transfer);
                }
                transfer.EndTransfer();
            }
            else if (elementFound != SafeBinaryRead::kFieldAbsent)
            {
                transfer.EndTransfer();
                for (int i = 0; i < count; ++i)
                {
                    element.instance = EmbeddedArrayElement(array, i, field.klass);
                    transfer.TransferWithTypeString(element, "data", TransferScriptInstance::GetTypeString());
                }
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
    else
    {
        // Streamed kinds: the count, then the elements in place
        SInt32 count = ArrayLength(array);
        transfer.Transfer(count, "size");
        if constexpr (kIsStreamedReader<T>)
        {
            // A count the remaining bytes cannot hold is a read past the end (every element takes a byte at least)
            if (!transfer.GetCachedReader().CheckCount(count, 1))
                count = 0;
            array = ResizeEmbeddedArray(owner.instance, field.field, array, field.klass, count);
        }
        for (int i = 0; i < count; ++i)
        {
            element.instance = EmbeddedArrayElement(array, i, field.klass);
            TransferScriptData(element, transfer);
        }
    }
}

template<class T>
void TransferEmbedded(TransferScriptInstance const& owner, ScriptField const& field, T& transfer)
{
    if (owner.depth + 1 > kMaxScriptDataDepth)
    {
        if (T::ReadsData())
            LogTooDeep(field.klass);
        return;
    }
    TransferScriptInstance embedded;
    embedded.instance = PrepareEmbeddedObject(owner.instance, field.field, field.klass);
    if (embedded.instance == nullptr)
        return;
    embedded.klass = field.klass;
    embedded.transferPrivate = CalculateTransferPrivateVariables(field.klass, *owner.common);
    embedded.common = owner.common;
    embedded.depth = owner.depth + 1;
    if constexpr (kIsProxy<T>)
    {
        transfer.BeginTransfer(field.name, field.typeName.c_str(), nullptr, kScriptFieldMetaFlags);
        TransferScriptData(embedded, transfer);
        transfer.EndTransfer();
    }
    else if constexpr (kIsSafe<T>)
        transfer.TransferWithTypeString(embedded, field.name, field.typeName.c_str(), kScriptFieldMetaFlags);
    else if constexpr (kIsRemap<T>)
        transfer.Transfer(embedded, field.name, kScriptFieldMetaFlags);
    else
        TransferScriptData(embedded, transfer);
}
} // namespace script_transfer

template<class T>
void TransferScriptData(TransferScriptInstance& data, T& transfer)
{
    using namespace script_transfer;
    if (data.klass == nullptr || data.common == nullptr)
        return;

    // Base classes first, each with its own private-fields rule
    if (MonoClass* parent = GetScriptDataParent(data.klass, *data.common))
    {
        TransferScriptInstance base = data;
        base.klass = parent;
        base.transferPrivate = CalculateTransferPrivateVariables(parent, *data.common);
        TransferScriptData(base, transfer);
    }

    // This level's fields in the runtime's order
    std::vector<ScriptField> fields;
    GetScriptFields(data.klass, data.transferPrivate, *data.common, fields);
    MonoObject* instance = data.instance;
    for (ScriptField const& field : fields)
    {
        switch (field.kind)
        {
        case kScriptFieldByte:
            TransferInPlace<UInt8>(instance, field, transfer, kScriptByteFieldMetaFlags);
            transfer.Align();
            break;
        case kScriptFieldInt: TransferInPlace<SInt32>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldFloat: TransferInPlace<float>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldDouble: TransferInPlace<double>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldVector2: TransferInPlace<Vector2f>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldVector3: TransferInPlace<Vector3f>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldVector4: TransferInPlace<Vector4f>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldRect: TransferInPlace<Rectf>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldQuaternion: TransferInPlace<Quaternionf>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldMatrix: TransferInPlace<Matrix4x4f>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldColor: TransferInPlace<ColorRGBAf>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldLayerMask: TransferInPlace<ScriptBitField>(instance, field, transfer, kScriptFieldMetaFlags); break;
        case kScriptFieldString: TransferString(instance, field, transfer); break;
        case kScriptFieldReference: TransferReference(instance, field, transfer); break;
        case kScriptFieldEmbedded: TransferEmbedded(data, field, transfer); break;
        case kScriptFieldAnimationCurve: TransferAnimationCurve(instance, field, transfer); break;
        case kScriptFieldArray:
            if (field.elementKind == kScriptFieldEmbedded)
                TransferArrayEmbedded(data, field, transfer);
            else
                TransferArray(instance, field, transfer);
            break;
        default: break;
        }
    }

    // Read or remapped styles apply their fields
    if (T::ReadsData() || kIsRemap<T>)
        ApplyIfGUIStyle(data);
}

template<class TransferFunction>
void TransferScriptInstance::Transfer(TransferFunction& transfer)
{
    TransferScriptData(*this, transfer);
}
