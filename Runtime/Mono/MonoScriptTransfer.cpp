/*
 * Decides which fields of a managed script class are stored, and gives the transfer code the means
 * to read and write them. GetScriptFields turns one class's own fields into ScriptField entries
 * holding a kind, a class and a type name; base classes are reached separately through
 * GetScriptDataParent. ScriptTypeTreeFits walks the same entries to bound the size of the
 * resulting type tree. The script_transfer helpers then move single values, references, embedded
 * objects and array blocks between managed memory and native buffers. The set of well-known
 * classes is passed in by the caller, while the assembly test asks the global MonoManager.
 */
#include "Runtime/Mono/MonoScriptTransfer.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// These values are the field and type attribute bits of the CLI metadata, as Mono's flag getters
// return them, so they cannot be renumbered.
int const kFieldStatic = 0x10;
int const kFieldInitOnly = 0x20;
int const kFieldNotSerialized = 0x80;
int const kFieldAccessMask = 0x7;
int const kFieldFamily = 0x4;
int const kTypeSerializable = 0x2000;

// The stored kind of a value type; -1 when it is not stored.
int ValueTypeKind(MonoClass* klass, CommonMonoClasses const& common)
{
    struct Entry
    {
        MonoClass* klass;
        int kind;
    };
    Entry const entries[] = {
        {common.vector3, kScriptFieldVector3},     {common.vector2, kScriptFieldVector2}, {common.vector4, kScriptFieldVector4},
        {common.rect, kScriptFieldRect},           {common.quaternion, kScriptFieldQuaternion},
        {common.matrix4x4, kScriptFieldMatrix},    {common.color, kScriptFieldColor},     {common.layerMask, kScriptFieldLayerMask},
    };
    for (Entry const& entry : entries)
    {
        // The null test matters because a well-known class that was not found leaves a null entry,
        // which must not match.
        if (entry.klass != nullptr && entry.klass == klass)
            return entry.kind;
    }
    // Enums with a 4-byte underlying type are ints; others are not stored
    if (mono_class_is_enum(klass))
    {
        MonoType* base = mono_class_enum_basetype(klass);
        int const code = base != nullptr ? mono_type_get_type(base) : 0;
        return code == MONO_TYPE_I4 || code == MONO_TYPE_U4 ? kScriptFieldInt : -1;
    }
    return -1;
}

// A class is stored inline when it is marked serializable and lives in an assembly the manager
// knows. The core library is excluded explicitly, since many of its classes carry the serializable
// flag too. Without a manager nothing qualifies.
bool IsEmbeddedClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = mono_class_get_image(klass);
    return (mono_class_get_flags(klass) & kTypeSerializable) != 0 && image != mono_get_corlib() && manager != nullptr &&
           manager->GetAssemblyIndexFromImage(image) != -1;
}

std::string ReferenceTypeName(MonoClass* klass)
{
    return std::string("PPtr<$") + mono_class_get_name(klass) + ">";
}

// The stored kind of an array element class; -1 when such arrays are not stored.
int ElementKind(MonoClass* element, CommonMonoClasses const& common)
{
    // Element types without a case are not stored: int[][] fails because its element is itself an
    // array, and double[] fails although a single double field is stored.
    int const code = mono_type_get_type(mono_class_get_type(element));
    switch (code)
    {
    case MONO_TYPE_I4: return kScriptFieldInt;
    case MONO_TYPE_R4: return kScriptFieldFloat;
    case MONO_TYPE_U1: return kScriptFieldByte;
    case MONO_TYPE_BOOLEAN: return kScriptFieldByte;
    case MONO_TYPE_STRING: return kScriptFieldString;
    case MONO_TYPE_VALUETYPE:
    {
        // Order of the array table: Vector3, Vector2, Vector4, Quaternion, Matrix4x4, Color, Rect, LayerMask
        int const kind = ValueTypeKind(element, common);
        // Enum elements come through here too, so an array of 4-byte enums is stored as an array
        // of ints.
        return kind;
    }
    case MONO_TYPE_CLASS:
        // Engine classes are tested first, so an element with a class ID is stored as a reference
        // and never inline.
        if (GetClassIDFromMonoClass(element) != -1)
            return kScriptFieldReference;
        return IsEmbeddedClass(element) ? kScriptFieldEmbedded : -1;
    default: return -1;
    }
}
} // namespace

bool CalculateTransferPrivateVariables(MonoClass* klass, CommonMonoClasses const& common)
{
    if (klass == nullptr || common.serializePrivateVariables == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass);
    if (attributes == nullptr)
        return false;
    // The answer is taken before the attribute info is released; the info belongs to this function
    // once Mono returns it.
    bool const has = mono_custom_attrs_has_attr(attributes, common.serializePrivateVariables) != 0;
    mono_custom_attrs_free(attributes);
    return has;
}

// Gives the next base class whose fields are script data, or null where the engine's own bases or
// System.Object begin. Callers recurse on it to put base fields ahead of derived ones.
MonoClass* GetScriptDataParent(MonoClass* klass, CommonMonoClasses const& common)
{
    MonoClass* parent = mono_class_get_parent(klass);
    if (parent == nullptr || parent == common.monoBehaviour || parent == common.scriptableObject || parent == common.object ||
        parent == mono_get_object_class())
        return nullptr;
    return parent;
}

// Lists the fields declared by klass itself in the order Mono yields them, replacing what the
// vector held. Inherited fields are not included. Fields whose kind stays -1 are dropped without a
// message.
void GetScriptFields(MonoClass* klass, bool transferPrivate, CommonMonoClasses const& common, std::vector<ScriptField>& fields)
{
    fields.clear();
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Static, read-only and NotSerialized fields; non-public ones unless the class asks for them
        int const flags = static_cast<int>(mono_field_get_flags(field));
        // Constants are static in the metadata, so they are dropped here as well.
        if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
            continue;
        int const access = flags & kFieldAccessMask;
        // In the access bits private is 1, internal 3 and protected internal 5, all odd, while
        // protected is 4 and needs its own test. Public is 6, which matches neither and passes
        // even when transferPrivate is false.
        if (((access & 1) != 0 || access == kFieldFamily) && !transferPrivate)
            continue;

        ScriptField entry;
        entry.field = field;
        entry.name = mono_field_get_name(field);
        // -1 marks a field as not stored until a case below sets its kind. The klass stays null
        // except for class and array fields.
        entry.kind = -1;
        entry.klass = nullptr;
        entry.elementKind = -1;
        MonoType* type = mono_field_get_type(field);
        switch (mono_type_get_type(type))
        {
        case MONO_TYPE_BOOLEAN:
        case MONO_TYPE_U1: entry.kind = kScriptFieldByte; break;
        case MONO_TYPE_I4: entry.kind = kScriptFieldInt; break;
        case MONO_TYPE_R4: entry.kind = kScriptFieldFloat; break;
        case MONO_TYPE_R8: entry.kind = kScriptFieldDouble; break;
        case MONO_TYPE_STRING: entry.kind = kScriptFieldString; break;
        case MONO_TYPE_VALUETYPE: entry.kind = ValueTypeKind(mono_class_from_mono_type(type), common); break;
        case MONO_TYPE_CLASS:
        {
            MonoClass* fieldClass = mono_class_from_mono_type(type);
            entry.klass = fieldClass;
            // The order of tests matters: engine objects become references, then the animation
            // curve gets its own kind before the general embedded test could claim it. A field of
            // the declaring class's own type is not embedded, which stops a class from directly
            // nesting itself.
            if (GetClassIDFromMonoClass(fieldClass) != -1)
            {
                entry.kind = kScriptFieldReference;
                entry.typeName = ReferenceTypeName(fieldClass);
            }
            else if (common.animationCurve != nullptr && fieldClass == common.animationCurve)
                entry.kind = kScriptFieldAnimationCurve;
            else if (fieldClass != klass && IsEmbeddedClass(fieldClass))
            {
                entry.kind = kScriptFieldEmbedded;
                entry.typeName = mono_class_get_name(fieldClass);
            }
            break;
        }
        case MONO_TYPE_SZARRAY:
        {
            // For arrays klass holds the element class, not the array class, and the type name
            // likewise describes the element.
            MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(type));
            entry.klass = element;
            entry.elementKind = ElementKind(element, common);
            if (entry.elementKind != -1)
            {
                entry.kind = kScriptFieldArray;
                if (entry.elementKind == kScriptFieldReference)
                    entry.typeName = ReferenceTypeName(element);
                else if (entry.elementKind == kScriptFieldEmbedded)
                    entry.typeName = mono_class_get_name(element);
            }
            break;
        }
        default: break;
        }
        if (entry.kind != -1)
            fields.push_back(entry);
    }
}

namespace
{
// Adds the nodes of the class's stored fields, base classes first, to count; false once past the bound.
bool CountScriptTypeTreeNodes(MonoClass* klass, CommonMonoClasses const& common, int depth, long& count)
{
    // Base classes share the current depth, since their fields sit beside the derived ones; only
    // embedding goes a level deeper.
    if (MonoClass* parent = GetScriptDataParent(klass, common))
    {
        if (!CountScriptTypeTreeNodes(parent, common, depth, count))
            return false;
    }
    std::vector<ScriptField> fields;
    GetScriptFields(klass, CalculateTransferPrivateVariables(klass, common), common, fields);
    for (ScriptField const& field : fields)
    {
        bool const array = field.kind == kScriptFieldArray;
        // An array costs four nodes and another field one, so an int plus a float[] adds 1 + 4 =
        // 5. The members of an embedded class are added by the recursion below.
        count += array ? 4 : 1;
        if (count > kMaxScriptTypeTreeNodes)
            return false;
        bool const embedded = field.kind == kScriptFieldEmbedded || (array && field.elementKind == kScriptFieldEmbedded);
        // The depth limit ends the walk for classes that embed each other in a cycle, or hold
        // arrays of themselves. Reaching it does not fail the count; only passing the node bound
        // does.
        if (embedded && depth + 1 <= kMaxScriptDataDepth && !CountScriptTypeTreeNodes(field.klass, common, depth + 1, count))
            return false;
    }
    return true;
}
} // namespace

bool ScriptTypeTreeFits(MonoClass* klass, CommonMonoClasses const& common)
{
    long count = 0;
    return CountScriptTypeTreeNodes(klass, common, 0, count);
}

void LogScriptTypeTreeTooLarge(MonoClass* klass)
{
    ErrorString(std::string("Script data of class ") + mono_class_get_name(klass) + " would need more than " +
                std::to_string(kMaxScriptTypeTreeNodes) + " type tree nodes; its fields are not stored or read.");
}

namespace script_transfer
{
void* FieldAddress(MonoObject* instance, MonoClassField* field)
{
    // Mono's offset counts from the start of the object, header included, so it is added to the
    // instance pointer unchanged. The result suits plain value data; references go through
    // SetFieldObject so that the collector learns of the store.
    return reinterpret_cast<char*>(instance) + mono_field_get_offset(field);
}

MonoObject* GetFieldObject(MonoObject* instance, MonoClassField* field)
{
    MonoObject* value = nullptr;
    // Mono writes the field's full value into the local, so the field must be of a reference type;
    // a larger value type would overrun it.
    mono_field_get_value(instance, field, &value);
    return value;
}

void SetFieldObject(MonoObject* instance, MonoClassField* field, void* value)
{
    // For a reference field Mono expects the object pointer itself as value, for a value type a
    // pointer to the data.
    mono_field_set_value(instance, field, value);
}

std::string GetFieldString(MonoObject* instance, MonoClassField* field)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(GetFieldObject(instance, field)));
}

void SetFieldString(MonoObject* instance, MonoClassField* field, std::string const& text)
{
    // The explicit length keeps zero bytes inside the text. Mono returns null when the bytes are
    // not valid UTF-8, and the field then gets an empty string instead of null.
    MonoString* value = mono_string_new_len(mono_domain_get(), text.data(), static_cast<unsigned>(text.size()));
    if (value == nullptr)
        value = MonoStringNew("");
    SetFieldObject(instance, field, value);
}

SInt32 ReferenceOf(MonoObject* object)
{
    return object != nullptr ? GetWrapperInstanceID(object) : 0;
}

// Turns a stored ID back into a managed wrapper. ID 0 is the null reference, matching ReferenceOf.
// The wrapper must be of klass or derive from it, because the field's declared type may not fit
// the object the ID now names; otherwise the result is null.
MonoObject* ResolveReference(SInt32 instanceID, MonoClass* klass)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtr<Object>(instanceID);
    MonoObject* wrapper = object != nullptr ? ObjectToMonoObjectImpl(object) : nullptr;
    if (wrapper == nullptr || klass == nullptr || !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return nullptr;
    return wrapper;
}

namespace
{
// An object of the class made by its default constructor; an exception there is logged.
MonoObject* NewEmbeddedObject(MonoClass* klass)
{
    MonoObject* created = mono_object_new(mono_domain_get(), klass);
    if (created == nullptr)
        return nullptr;
    // Allocation alone leaves the fields zeroed, so the constructor is run to set the defaults. If
    // it throws, the object is still returned with whatever was set by then.
    MonoObject* exception = nullptr;
    RuntimeObjectInitException(created, &exception);
    if (exception != nullptr)
        LogException(reinterpret_cast<MonoException*>(exception));
    return created;
}
} // namespace

MonoObject* PrepareEmbeddedObject(MonoObject* instance, MonoClassField* field, MonoClass* klass)
{
    // With no owner there is no field to read or fill, so the caller gets a detached object whose
    // constructor has not run.
    if (instance == nullptr)
        return mono_object_new(mono_domain_get(), klass);
    MonoObject* current = GetFieldObject(instance, field);
    // An object already in the field is kept, so data is read into it and other references to it
    // stay valid.
    if (current != nullptr)
        return current;
    MonoObject* created = NewEmbeddedObject(klass);
    if (created != nullptr)
        SetFieldObject(instance, field, created);
    return created;
}

MonoArray* ResizeEmbeddedArray(MonoObject* owner, MonoClassField* field, MonoArray* existing, MonoClass* klass, int count)
{
    // Reuse needs the exact count and element class. Otherwise a new array replaces the field's
    // value, its elements null until EmbeddedArrayElement fills them; old elements are not carried
    // over. A negative count is treated as 0.
    if (existing != nullptr && ArrayLength(existing) == count &&
        mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(existing))) == klass)
        return existing;
    if (owner == nullptr)
        return nullptr;
    MonoArray* created = mono_array_new(mono_domain_get(), klass, static_cast<uintptr_t>(count < 0 ? 0 : count));
    SetFieldObject(owner, field, created);
    return created;
}

MonoObject* EmbeddedArrayElement(MonoArray* array, int index, MonoClass* klass)
{
    if (array == nullptr || index < 0 || index >= ArrayLength(array))
        return nullptr;
    MonoObject* element = ArrayElementObject(array, index);
    // Null slots are filled on first access and the new object is stored in the array, so a second
    // call for the same index returns the same object.
    if (element == nullptr && (element = NewEmbeddedObject(klass)) != nullptr)
        SetArrayElementObject(array, index, element);
    return element;
}

void ApplyIfGUIStyle(TransferScriptInstance const& data)
{
    // The class must be exactly the GUI style class; a derived class does not get the call.
    if (data.instance != nullptr && data.common->guiStyle != nullptr && data.klass == data.common->guiStyle)
        CallMethodChecked(data.instance, "Apply", nullptr, nullptr);
}

void LogTooDeep(MonoClass* klass)
{
    ErrorString(std::string("Script data of class ") + mono_class_get_name(klass) + " is nested deeper than " +
                std::to_string(kMaxScriptDataDepth) + " levels; the deeper levels are not read.");
}

int ArrayLength(MonoArray* array)
{
    return array != nullptr ? static_cast<int>(mono_array_length(array)) : 0;
}

void CopyFromArray(MonoArray* array, void* destination, int count, int elementSize)
{
    if (array == nullptr || count <= 0)
        return;
    // The managed and native element sizes may differ, so each side advances by its own size and
    // only the smaller one is copied. With 12 managed and 16 native bytes, element 2 goes from
    // byte 24 to byte 32, and the last 4 native bytes keep their old content. The caller must keep
    // count within the array's length.
    int const runtimeSize = mono_class_array_element_size(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array))));
    int const copied = std::min(runtimeSize, elementSize);
    for (int i = 0; i < count; ++i)
        std::memcpy(static_cast<char*>(destination) + static_cast<size_t>(i) * elementSize,
                    mono_array_addr_with_size(array, runtimeSize, static_cast<uintptr_t>(i)), static_cast<size_t>(copied));
}

// Returns existing itself or a fresh zeroed array that the caller must still store in the field.
// An elementSize of 0 skips the size comparison.
MonoArray* ArrayForElements(MonoArray* existing, MonoClass* elementClass, int count, int elementSize, bool reuse)
{
    // An existing array is written over only when it has the count and the element kind expected
    if (reuse && existing != nullptr && ArrayLength(existing) == count)
    {
        MonoClass* existingElement = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(existing)));
        if (existingElement == elementClass && (elementSize == 0 || mono_class_array_element_size(existingElement) == elementSize))
            return existing;
    }
    return mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(count));
}

void CopyIntoArray(MonoArray* array, void const* source, int count, int elementSize)
{
    if (array == nullptr || count <= 0)
        return;
    int const runtimeSize = mono_class_array_element_size(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array))));
    int const copied = std::min(runtimeSize, elementSize);
    // Raw bytes are written without telling the collector, so this is for value elements;
    // references use SetArrayElementObject. Elements beyond the array's length are ignored.
    for (int i = 0; i < count && i < ArrayLength(array); ++i)
        std::memcpy(mono_array_addr_with_size(array, runtimeSize, static_cast<uintptr_t>(i)),
                    static_cast<char const*>(source) + static_cast<size_t>(i) * elementSize, static_cast<size_t>(copied));
}

MonoObject* ArrayElementObject(MonoArray* array, int index)
{
    return mono_array_get(array, MonoObject*, index);
}

void SetArrayElementObject(MonoArray* array, int index, MonoObject* value)
{
    // The setref form includes the write barrier that a generational collector needs to notice the
    // new reference.
    mono_array_setref(array, index, value);
}

std::string ArrayElementString(MonoArray* array, int index)
{
    return MonoStringToCpp(mono_array_get(array, MonoString*, index));
}
} // namespace script_transfer
