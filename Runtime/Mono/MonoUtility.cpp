// The crossings between engine code and managed code (see MonoUtility.h).
//
// Sections (each marked "[SECTION] name" below):
//   Managed wrappers and class IDs
//   Values: Booleans, strings and arrays
//   Managed exceptions
//   Script source files and positions
//   Script call sites and logged exceptions
//   Finding and calling methods

#include "Runtime/Mono/MonoUtility.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/DataFileFailure.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

// [SECTION] Managed wrappers and class IDs

namespace
{
// CallMethodChecked joins this with one of the two texts below: this one ends its line, and the
// other says how many parameters the method has.
char const* const kFailedToCallFunction = "Failed to call function %s of class %s\n";
char const* const kNoParameters = "Calling function %s with no parameters but the function requires %d.";
char const* const kOneParameter = "Calling function %s with 1 parameter but the function requires %d.";

// Reads the type code from the object's own class, so a boxed int and a boxed float give different
// codes. The object must not be null.
int ObjectTypeCode(MonoObject* object)
{
    return mono_type_get_type(mono_class_get_type(mono_object_get_class(object)));
}
} // namespace

// Finds where the two native fields lie in a managed wrapper. The wrapper functions below do
// nothing, or return 0 or null, until this has succeeded once.
bool SetupManagedWrapperLayout(MonoClass* objectClass)
{
    MonoClassField* instanceID = objectClass != nullptr ? mono_class_get_field_from_name(objectClass, "m_InstanceID") : nullptr;
    MonoClassField* cachedPtr = objectClass != nullptr ? mono_class_get_field_from_name(objectClass, "m_CachedPtr") : nullptr;
    // Both fields must be there before the layout is stored, so a failed call leaves the earlier
    // layout as it was.
    if (instanceID == nullptr || cachedPtr == nullptr)
        return false;
    ManagedWrapperLayout layout;
    // The runtime counts a field's offset from the start of the object, header included, so it can
    // be added straight to the MonoObject pointer.
    layout.instanceIDOffset = static_cast<int>(mono_field_get_offset(instanceID));
    layout.cachedPtrOffset = static_cast<int>(mono_field_get_offset(cachedPtr));
    SetManagedWrapperLayout(layout);
    return true;
}

// The result 0 has three sources: a null object, a layout not yet set, and a wrapper that is
// unbound or was cleared. Callers can't tell them apart.
SInt32 GetWrapperInstanceID(MonoObject* managed)
{
    if (managed == nullptr || gManagedWrapperLayout.instanceIDOffset < 0)
        return 0;
    SInt32 id;
    // Copying the bytes avoids reading managed memory through a pointer of another type.
    std::memcpy(&id, reinterpret_cast<char*>(managed) + gManagedWrapperLayout.instanceIDOffset, sizeof(id));
    return id;
}

// Gives the native pointer as it was last written, with no check that the object still exists.
// Null stands for no object, no layout or a cleared wrapper.
Object* GetWrapperCachedPtr(MonoObject* managed)
{
    if (managed == nullptr || gManagedWrapperLayout.cachedPtrOffset < 0)
        return nullptr;
    Object* pointer;
    std::memcpy(&pointer, reinterpret_cast<char*>(managed) + gManagedWrapperLayout.cachedPtrOffset, sizeof(pointer));
    return pointer;
}

namespace
{
void WriteWrapperFields(MonoObject* managed, SInt32 instanceID, Object* pointer)
{
    // Both offsets are checked before either write, so the ID and the pointer are changed together
    // or not at all.
    if (managed == nullptr || gManagedWrapperLayout.instanceIDOffset < 0 || gManagedWrapperLayout.cachedPtrOffset < 0)
        return;
    char* base = reinterpret_cast<char*>(managed);
    std::memcpy(base + gManagedWrapperLayout.instanceIDOffset, &instanceID, sizeof(instanceID));
    std::memcpy(base + gManagedWrapperLayout.cachedPtrOffset, &pointer, sizeof(pointer));
}
} // namespace

// Cuts the managed side only: the wrapper then reads as ID 0 and a null pointer, while the native
// object's own reference to its wrapper is not touched here.
void ClearWrapper(MonoObject* managed)
{
    WriteWrapperFields(managed, 0, nullptr);
}

// Links both directions: the wrapper gets the ID and pointer, and the native object remembers the
// wrapper. The second half is what lets ObjectToMonoObjectImpl return the same managed object on
// the next call.
void SetWrappedPtr(MonoObject* managed, Object* object)
{
    if (managed == nullptr || object == nullptr)
        return;
    WriteWrapperFields(managed, object->GetInstanceID(), object);
    object->SetCachedMonoObject(managed);
}

// Returns the wrapper the object already has, else allocates one for its class and links the two.
// Null comes back for a null object, for a behaviour without a script instance and for a class
// that has no managed counterpart in the table.
MonoObject* ObjectToMonoObjectImpl(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->GetCachedMonoObject() != nullptr)
        return object->GetCachedMonoObject();
    // Behaviours are wrapped only by their script instance
    int const classID = object->GetClassID();
    if (classID == ClassID(MonoBehaviour))
        return nullptr;
    // Class IDs index the table directly, so the range is checked first. An entry may be null,
    // which means there is no managed class to allocate.
    if (gClassIDToVTable == nullptr || classID < 0 || classID >= gClassIDTableSize || gClassIDToVTable[classID] == nullptr)
        return nullptr;
    // This allocates without running a constructor, so the fields are zero until SetWrappedPtr
    // fills them. A failed allocation passes through SetWrappedPtr, which ignores null, and is
    // returned as null.
    MonoObject* managed = mono_object_new_alloc_specific(gClassIDToVTable[classID]);
    SetWrappedPtr(managed, object);
    return managed;
}

MonoObject* ObjectToMonoObjectImpl2(Object* object, void*)
{
    return ObjectToMonoObjectImpl(object);
}

// Walks from the class towards its base classes and takes the first engine class that has a native
// ID. For a script class Enemy derived from MonoBehaviour, Enemy is passed over and the ID of
// MonoBehaviour is returned; -1 means the chain ended without a match.
int GetClassIDFromMonoClass(MonoClass* klass)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        // Only engine classes are looked up by name, so a script class that happens to share an
        // engine class's name is not taken for it.
        if (std::strcmp(mono_class_get_namespace(klass), kEngineNameSpace) != 0)
            continue;
        char const* name = mono_class_get_name(klass);
        // Script objects are native MonoBehaviour objects too (see CreateScriptableObject), so
        // this name is exchanged before the lookup.
        if (std::strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        int const classID = Object::StringToClassID(name);
        if (classID >= 0)
            return classID;
    }
    return -1;
}

MonoClass* GetClassFromReflectionType(MonoReflectionType* type)
{
    return type != nullptr ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
}

// Runs the parameterless constructor on an object that is already allocated. What it throws is
// handed back through exception instead of being logged; null there covers both success and a
// class for which no such constructor was found.
void RuntimeObjectInitException(MonoObject* object, MonoObject** exception)
{
    *exception = nullptr;
    MonoMethod* constructor = mono_class_get_method_from_name(mono_object_get_class(object), ".ctor", 0);
    if (constructor != nullptr)
        mono_runtime_invoke(constructor, object, nullptr, exception);
}

// [SECTION] Values: Booleans, strings and arrays

bool MonoObjectToBool(MonoObject* object)
{
    // The class is compared exactly, so null and a boxed value of another type, such as an int 1,
    // read as false.
    if (object == nullptr || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    // A boxed Boolean holds one byte (what follows it in the object is not part of the value).
    return *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}

// Takes one of three ways: short ASCII is widened on the stack, longer ASCII goes to the runtime
// as it is, and other text is converted from UTF-8 first. The length is in bytes, and the text
// need not end with a zero.
MonoString* MonoStringNewLength(char const* text, int length)
{
    // Null or empty input gives an empty managed string, not a null reference.
    if (text == nullptr || length <= 0)
        return mono_string_new_len(mono_domain_get(), "", 0);
    bool ascii = true;
    // The cast matters where char is signed: the byte 0xC3 would read as -61, which is below 0x80,
    // and pass for ASCII.
    for (int i = 0; i < length && ascii; i++)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    // A short ASCII text is widened here: the runtime's own conversion allocates a buffer each time.
    int const kWidenedUnits = 256;
    if (ascii && length <= kWidenedUnits)
    {
        mono_unichar2 units[kWidenedUnits];
        for (int i = 0; i < length; i++)
            units[i] = static_cast<mono_unichar2>(text[i]);
        return mono_string_new_utf16(mono_domain_get(), units, length);
    }
    if (ascii)
        return mono_string_new_len(mono_domain_get(), text, static_cast<unsigned>(length));
    // One unit for each byte is enough room: UTF-8 sequences of one to three bytes become one
    // UTF-16 unit, and those of four bytes become two. For example, the two bytes of "é" fill one
    // unit of the two reserved.
    std::vector<unsigned short> units(static_cast<size_t>(length));
    int written = 0;
    // Text the converter rejects becomes an empty string, so a partly converted text is not handed
    // to scripts.
    if (!ConvertUTF8toUTF16(text, length, units.data(), written))
        return mono_string_new_len(mono_domain_get(), "", 0);
    // The count written is used here, not the byte length, which is larger for non-ASCII text.
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<mono_unichar2 const*>(units.data()), written);
}

void ReserveWeakHandles(int count)
{
    // Made and freed at once: the runtime's table of weak handles keeps the room it grew to.
    MonoObject* target = mono_object_new(mono_domain_get(), mono_get_object_class());
    if (target == nullptr || count <= 0)
        return;
    // The handles may share one target, since only their number matters for the size of the table.
    std::vector<uint32_t> handles(static_cast<size_t>(count));
    // The full count has to be held before the first handle is freed. Freeing each one inside this
    // loop would let the next take the same place, and the table would not grow.
    for (uint32_t& handle : handles)
        handle = mono_gchandle_new_weakref(target, false);
    for (uint32_t handle : handles)
        mono_gchandle_free(handle);
}

MonoString* MonoStringNew(char const* text)
{
    // A null text is given the length 0, which MonoStringNewLength turns into an empty string, so
    // strlen is not called on null.
    return MonoStringNewLength(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
}

MonoString* MonoStringNew(std::string const& text)
{
    // Up to the first zero byte, as for C text.
    return MonoStringNewLength(text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}

// Tests and copies in one pass. On false the destination already holds the units before the first
// non-ASCII one, so the caller must discard it. No zero is added at the end, and the destination
// needs room for count characters.
bool FastTestAndConvertUtf16ToAscii(char* destination, mono_unichar2 const* source, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (source[i] >= 0x80)
            return false;
        destination[i] = static_cast<char>(source[i]);
    }
    return true;
}

std::string MonoStringToCpp(MonoString* string)
{
    std::string result;
    MonoStringToCpp(string, result);
    return result;
}

void MonoStringToCpp(MonoString* string, std::string& result)
{
    // Cleared first, so a null string or a failed conversion leaves an empty text and not what the
    // caller's string held before.
    result.clear();
    if (string == nullptr)
        return;
    enum { kFastPathLength = 256 };
    int const length = mono_string_length(string);
    // Short strings are tried on the stack without an allocation by the runtime. A string with a
    // unit of 0x80 or more falls through to the full conversion below, and so does one longer than
    // 256 units.
    if (length <= kFastPathLength)
    {
        char buffer[kFastPathLength + 1];
        if (FastTestAndConvertUtf16ToAscii(buffer, mono_string_chars(string), length))
        {
            // The length is passed because the buffer has no zero at its end.
            result.assign(buffer, static_cast<size_t>(length));
            return;
        }
    }
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(string, &error);
    if (!mono_error_ok(&error))
    {
        // A failed conversion still leaves data in the error that has to be released; the result
        // stays empty.
        mono_error_cleanup(&error);
        return;
    }
    if (utf8 != nullptr)
        result.assign(utf8);
    // The text was allocated by the runtime and has been copied into the result, so it goes back
    // through the runtime's own free function.
    mono_free(utf8);
}

// Copies count structs into a new managed array when the native spacing may differ from the
// managed element size. With a stride of 16 and elements of 12 bytes, element 2 is read at byte 32
// and written at byte 24, and the last 4 bytes of each native struct are left out. The bytes are
// copied raw, so the start of each native struct must have the managed layout.
MonoArray* CreateStructArrayStride(void const* source, int count, MonoClass* klass, int stride)
{
    if (klass == nullptr)
        return nullptr;
    // A null source or a negative count gives an empty array. Null is returned only for a missing
    // class or a failed allocation.
    if (source == nullptr || count < 0)
        count = 0;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, static_cast<uintptr_t>(count));
    if (array == nullptr || count == 0)
        return array;
    // The size is taken from the class of the array just made, since that is the spacing its
    // elements have.
    int const elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    char const* from = static_cast<char const*>(source);
    // With equal spacing the two blocks match byte for byte, so a single copy does the work of the
    // loop.
    if (stride == elementSize)
    {
        std::memcpy(mono_array_addr_with_size(array, elementSize, 0), from,
                    static_cast<size_t>(count) * static_cast<size_t>(elementSize));
        return array;
    }
    for (int i = 0; i < count; i++)
        std::memcpy(mono_array_addr_with_size(array, elementSize, static_cast<uintptr_t>(i)),
                    from + static_cast<size_t>(i) * static_cast<size_t>(stride), static_cast<size_t>(elementSize));
    return array;
}

// Takes the source as packed at the managed value size. A native struct with more bytes than its
// managed form needs CreateStructArrayStride, or the elements after the first would be read from
// the wrong places.
MonoArray* CreateStructArray(void const* source, int count, MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return CreateStructArrayStride(source, count, klass, static_cast<int>(mono_class_value_size(klass, nullptr)));
}

// Counts a null array as empty, so loops over an optional array need no test of their own.
int mono_array_length_safe(MonoArray* array)
{
    return array != nullptr ? static_cast<int>(mono_array_length(array)) : 0;
}

// [SECTION] Managed exceptions

MonoException* CreateManagedException(PendingScriptException const& pending)
{
    // Points into the pending record, so it is valid only while that record lives.
    char const* message = pending.message.c_str();
    switch (pending.kind)
    {
    case PendingScriptException::kNullReference:
        return mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", message);
    case PendingScriptException::kIndexOutOfRange:
        return mono_exception_from_name_msg(mono_get_corlib(), "System", "IndexOutOfRangeException", message);
    case PendingScriptException::kOverflow:
        return mono_exception_from_name_msg(mono_get_corlib(), "System", "OverflowException", message);
    // Leaves the switch for the lookup below, because this exception class lives in the engine's
    // assembly and not in corlib.
    case PendingScriptException::kEngine:
        break;
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = manager != nullptr ? manager->GetEngineImage() : nullptr;
    // The class is looked up before use: if the engine image is not loaded or has no such class,
    // the message still reaches the script as a plain System.Exception.
    if (image != nullptr && mono_class_from_name(image, kEngineNameSpace, "KreloException") != nullptr)
        return mono_exception_from_name_msg(image, kEngineNameSpace, "KreloException", message);
    return mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
}

// Turns the native record into a managed exception and leaves it with the runtime, which raises it
// when the internal call returns to managed code.
void PendingScriptException::SetPending() const
{
    MonoException* exception = CreateManagedException(*this);
    // The false keeps an exception that is already pending, so the first one is what the script
    // sees.
    if (exception != nullptr)
        mono_runtime_set_pending_exception(exception, false);
}

void RaiseNullException(MonoObject*)
{
    // The Raise functions throw a C++ exception, so native destructors run on the way out. The
    // managed exception is made only when CreateManagedException is called on the record.
    throw PendingScriptException{PendingScriptException::kNullReference, std::string()};
}

void RaiseNullException(char const* message)
{
    // A null message is replaced because a std::string can't be built from a null pointer.
    throw PendingScriptException{PendingScriptException::kNullReference, message != nullptr ? message : ""};
}

void RaiseOutOfRangeException(char const* message)
{
    throw PendingScriptException{PendingScriptException::kIndexOutOfRange, message != nullptr ? message : ""};
}

void RaiseOverflowException(char const* message)
{
    throw PendingScriptException{PendingScriptException::kOverflow, message != nullptr ? message : ""};
}

void RaiseMonoException(char const* message)
{
    throw PendingScriptException{PendingScriptException::kEngine, message != nullptr ? message : ""};
}

// [SECTION] Script source files and positions

namespace
{
// The common folder of the game's script files, with a '/' appended; empty while unknown.
std::string gScriptSourceFolder;

// A path the runtime gives a frame without debug information ("<8f2d…>") names no file.
bool IsRuntimePlaceholderPath(std::string const& path)
{
    return !path.empty() && path[0] == '<';
}

// The part of path below the script source folder, else path itself (a pointer into path).
char const* ScriptSourceTail(char const* path)
{
    size_t const folder = gScriptSourceFolder.size();
    // The stored folder ends in '/', so only whole folder names match. With "/game/Scripts/"
    // stored, "/game/Scripts/AI/Enemy.cs" gives "AI/Enemy.cs", while "/game/Scripts2/A.cs" is
    // returned whole.
    return folder != 0 && std::strncmp(path, gScriptSourceFolder.c_str(), folder) == 0 ? path + folder : path;
}
} // namespace

void SetScriptSourceFolder(std::string const& folder)
{
    // An empty folder must stay empty: with a '/' added it would match each absolute path and
    // strip its first character. The root folder is treated as unknown too. Other folders are
    // expected without a slash at the end.
    gScriptSourceFolder = folder.empty() || folder == "/" ? std::string() : folder + "/";
}

std::string ScriptSourcePath(std::string const& path)
{
    return ScriptSourceTail(path.c_str());
}

// Narrows the folder of the first absolute path by the folder of each later one. For
// "/g/Scripts/AI/A.cs" and "/g/Scripts/UI/B.cs", the folders differ at index 11, the last slash
// before that is at 10, and the result is "/g/Scripts". The result is empty when nothing is
// shared.
std::string CommonSourceFolder(std::vector<std::string> const& files)
{
    std::string common;
    bool first = true;
    for (std::string const& file : files)
    {
        size_t const slash = file.rfind('/');
        // Relative paths and the runtime's placeholders don't start with '/', so they have no say
        // in the result.
        if (file.empty() || file[0] != '/' || slash == std::string::npos)
            continue;
        std::string const folder = file.substr(0, slash);
        // A flag is used and not a test for an empty result, because an empty result may also mean
        // that earlier files share no folder. The next file must not start the search again.
        if (first)
        {
            common = folder;
            first = false;
            continue;
        }
        // The longest shared run of whole folder names
        size_t n = 0;
        while (n < common.size() && n < folder.size() && common[n] == folder[n])
            n++;
        // The common folder is kept only if it is the whole of the other folder or ends where a
        // folder name ends there. "/g/Src" against "/g/Src2" matches for all 6 characters, yet the
        // next one is '2', so it is cut back to "/g".
        if (!(n == common.size() && (n == folder.size() || folder[n] == '/')))
        {
            // The search starts at n itself, so a slash at that very place counts. "/g/Src/AI"
            // against "/g/Src" stops at n = 6, which is the slash, and "/g/Src" remains.
            size_t const cut = common.rfind('/', n);
            common = cut == std::string::npos ? std::string() : common.substr(0, cut);
        }
    }
    return common;
}

namespace
{
// The source file and line of the instruction at an IL offset of a method, where the debug file gives them.
bool InstructionPosition(MonoDebugMethodInfo* info, int offset, std::string& file, int& line)
{
    // The location belongs to the caller and is freed below whether or not it is usable. The file
    // and line arguments change only on success.
    MonoDebugSourceLocation* location = mono_debug_method_lookup_location(info, offset);
    if (location == nullptr)
        return false;
    // Code the compiler hides from debuggers has a line of 0xfeefee
    bool const found = location->source_file != nullptr && location->source_file[0] != '\0' && location->row > 0 &&
                       location->row < 0xfeefee;
    if (found)
    {
        // The name is copied into the caller's string before the location that owns it is freed.
        file = location->source_file;
        line = static_cast<int>(location->row);
    }
    mono_debug_free_source_location(location);
    return found;
}

// The source file and line of a method's first instruction, or with scan of its first instruction
// that has a line (the compiler's own code before it has none).
bool MethodBodyPosition(MonoMethod* method, bool scan, std::string& file, int& line)
{
    MonoDebugMethodInfo* info = method != nullptr && mono_debug_enabled() ? mono_debug_lookup_method(method) : nullptr;
    if (info == nullptr)
        return false;
    if (!scan)
        return InstructionPosition(info, 0, file, line);
    MonoMethodHeader* header = mono_method_get_header(method);
    if (header == nullptr)
        return false;
    uint32_t size = 0, maxStack = 0;
    // Only the code size is wanted, so the header can be freed before the scan.
    mono_method_header_get_code(header, &size, &maxStack);
    mono_metadata_free_mh(header);
    // Offsets are tried one byte at a time, which needs no decoding of instructions. The first one
    // with a usable line ends the scan.
    for (uint32_t offset = 0; offset < size; offset++)
        if (InstructionPosition(info, static_cast<int>(offset), file, line))
            return true;
    return false;
}

// The compiler's class for the body of an iterator method: a nested class named "<Method>" and a suffix.
MonoClass* IteratorBodyClass(MonoMethod* method)
{
    // The closing '>' is part of the prefix, so for a method Spawn the class "<Spawn>c__Iterator0"
    // matches and "<SpawnAll>c__Iterator1" does not.
    std::string const prefix = std::string("<") + mono_method_get_name(method) + ">";
    void* iterator = nullptr;
    while (MonoClass* nested = mono_class_get_nested_types(mono_method_get_class(method), &iterator))
    {
        if (std::strncmp(mono_class_get_name(nested), prefix.c_str(), prefix.size()) == 0)
            return nested;
    }
    return nullptr;
}
} // namespace

bool MethodSourcePosition(MonoMethod* method, std::string& file, int& line)
{
    // The plain lookup at offset 0 comes first and settles ordinary methods; the search through
    // nested classes follows only when it finds nothing.
    if (MethodBodyPosition(method, false, file, line))
        return true;
    // An iterator method's own code has no lines: its body is the MoveNext of the compiler's class
    MonoClass* body = method != nullptr && mono_debug_enabled() ? IteratorBodyClass(method) : nullptr;
    // The scan is on here because the start of MoveNext may be compiler code without a line. If
    // FindMethod finds no MoveNext, MethodBodyPosition takes the null and returns false.
    return body != nullptr && MethodBodyPosition(FindMethod(body, "MoveNext", false), true, file, line);
}

bool IsScriptAssetPath(std::string const& path)
{
    if (IsRuntimePlaceholderPath(path))
        return false;
    std::string const& current = File::GetCurrentDirectory();
    // An absolute path counts when it starts with the current directory. Otherwise only a
    // non-empty relative path does.
    if (!current.empty() && path.compare(0, current.size(), current) == 0)
        return true;
    return !path.empty() && path[0] != '/';
}

// Reads the next "(at path:line)" from position on. In "Foo () (at AI/Enemy.cs:42)" the mark is at
// 7, the path starts at 11 and the colon is at 22, giving "AI/Enemy.cs" and 42. On false the
// outputs and the position are unchanged.
bool ExtractLineAndPath(std::string const& text, std::string::size_type& position, int& line, std::string& path)
{
    std::string::size_type const at = text.find("(at ", position);
    if (at == std::string::npos)
        return false;
    std::string::size_type const start = at + 4;
    std::string::size_type const colon = text.find(':', start);
    if (colon == std::string::npos)
        return false;
    path = text.substr(start, colon - start);
    // The conversion stops at the first character that is not a digit, so the closing bracket
    // needs no handling.
    line = std::atoi(text.c_str() + colon + 1);
    // Moving past this entry lets a caller go through a trace frame by frame by calling again with
    // the same variable.
    position = colon;
    return true;
}

// Prefers a script's frame over a first frame that lies elsewhere. The result says only whether a
// later frame replaced the first: on false, line and path still hold the first frame's values, or
// -1 and an empty path if the text has no position at all.
bool ExceptionToLineAndPath(std::string const& text, int& line, std::string& path)
{
    line = -1;
    path.clear();
    std::string::size_type position = 0;
    if (!ExtractLineAndPath(text, position, line, path) || IsScriptAssetPath(path))
        return false;
    // Later frames are read into separate variables, so one that is turned down does not overwrite
    // the first frame's position.
    int nextLine = -1;
    std::string nextPath;
    while (ExtractLineAndPath(text, position, nextLine, nextPath))
    {
        // A later frame is accepted only with a relative path, the form ScriptSourceTail gives to
        // files below the script folder.
        if (!nextPath.empty() && nextPath[0] != '/' && !IsRuntimePlaceholderPath(nextPath))
        {
            line = nextLine;
            path = nextPath;
            return true;
        }
    }
    return false;
}

// [SECTION] Script call sites and logged exceptions

namespace
{
std::atomic<int> gScriptErrorCount(0);

// A script call site's source position: the debug files' lookup allocates, and a logging line in a
// script runs again and again, so each site (method and native offset) is looked up once. The sites and
// their files' names are kept in storage made with the program (a fixed table; past it, a map), and names
// are kept for the run, so a position handed out stays valid.
struct CallerPosition
{
    char const* file;
    int line;
    // Set when the debug files name a source file. A site without one is stored as well, with
    // false, so the costly lookup is not repeated for it.
    bool found;
};

struct CallSite
{
    // A null method marks a free slot in the fixed table. The table is static and so starts
    // zeroed, with each slot free.
    MonoMethod* method;
    int32_t offset;
    bool operator==(CallSite const& other) const { return method == other.method && offset == other.offset; }
};

struct CallSiteHash
{
    size_t operator()(CallSite const& site) const
    {
        // The offset is multiplied before it is mixed in, which helps to spread nearby offsets of
        // one method instead of placing them in neighbouring slots, where probes would run into
        // each other.
        return std::hash<void*>()(site.method) ^ (std::hash<int32_t>()(site.offset) * 0x9e3779b97f4a7c15ull);
    }
};

struct KnownCallSite
{
    CallSite site;
    CallerPosition position;
};
size_t const kKnownCallSiteSlots = 1024; // a power of two
// The second number includes the zero at the end, so names of up to 255 characters fit. Longer
// names, and those past the 128th, go to the set.
size_t const kKnownFiles = 128, kKnownFileBytes = 256;

// Logging runs on any thread.
std::mutex gCallSitesMutex;
KnownCallSite gKnownCallSites[kKnownCallSiteSlots];
size_t gKnownCallSiteCount = 0;
std::unordered_map<CallSite, CallerPosition, CallSiteHash>* gMoreCallSites = nullptr;
char gKnownFiles[kKnownFiles][kKnownFileBytes];
size_t gKnownFileCount = 0;
std::set<std::string>* gMoreCallSiteFiles = nullptr;

// The slot of site in the fixed table: its own, else the free one its probe ends at; null when full.
KnownCallSite* CallSiteSlot(CallSite const& site)
{
    // Probes neighbouring slots, starting at the hash and visiting each slot at most once. The
    // caller must hold gCallSitesMutex.
    for (size_t probe = CallSiteHash()(site), n = 0; n < kKnownCallSiteSlots; ++n, ++probe)
    {
        // The mask does the work of a remainder, which holds only for a power of two: with 1024
        // slots, a probe value of 1030 lands in slot 6.
        KnownCallSite& slot = gKnownCallSites[probe & (kKnownCallSiteSlots - 1)];
        // Stopping at the first free slot is right only because entries are not removed. A hole
        // made later would hide the sites stored behind it.
        if (slot.site.method == nullptr || slot.site == site)
            return &slot;
    }
    return nullptr;
}

// The kept copy of a source file's name relative to the script folder.
char const* KeptFileName(char const* path)
{
    char const* name = ScriptSourceTail(path);
    // Names are shared between call sites, so the many logging lines of one file take up a single
    // entry.
    for (size_t i = 0; i < gKnownFileCount; i++)
        if (std::strcmp(gKnownFiles[i], name) == 0)
            return gKnownFiles[i];
    size_t const length = std::strlen(name);
    if (gKnownFileCount < kKnownFiles && length < kKnownFileBytes)
    {
        // The extra byte copies the zero at the end; the length test above has left room for it.
        std::memcpy(gKnownFiles[gKnownFileCount], name, length + 1);
        return gKnownFiles[gKnownFileCount++];
    }
    if (gMoreCallSiteFiles == nullptr)
        gMoreCallSiteFiles = new std::set<std::string>;
    // The elements of a std::set don't move when others are added, so this pointer stays valid. A
    // vector of strings would not give that.
    return gMoreCallSiteFiles->insert(name).first->c_str();
}

CallerPosition LookUpCallSite(MonoMethod* method, int32_t nativeOffset)
{
    // Held over the whole lookup, because the slot found below is filled further down, and the
    // name table is changed in between.
    std::lock_guard<std::mutex> lock(gCallSitesMutex);
    CallSite const site = {method, nativeOffset};
    // The table keeps one slot free, so a probe for an unknown site ends at a free slot.
    KnownCallSite* slot = CallSiteSlot(site);
    // A slot with a method is the site's own. A free slot is remembered and filled below, unless
    // the site is in the map.
    if (slot != nullptr && slot->site.method != nullptr)
        return slot->position;
    if (gMoreCallSites != nullptr)
    {
        auto const more = gMoreCallSites->find(site);
        if (more != gMoreCallSites->end())
            return more->second;
    }
    CallerPosition position = {"", 0, false};
    MonoDebugSourceLocation* location =
        mono_debug_lookup_source_location(method, static_cast<uint32_t>(nativeOffset), mono_domain_get());
    if (location != nullptr)
    {
        if (location->source_file != nullptr && location->source_file[0] != '\0')
        {
            // The name is kept before the location is freed. It is shortened with the script
            // folder known at this moment, so a folder set later does not change positions already
            // stored.
            position.file = KeptFileName(location->source_file);
            position.found = true;
        }
        position.line = static_cast<int>(location->row);
        mono_debug_free_source_location(location);
    }
    // The last site goes in while the count is 1022, which makes it 1023 and leaves one of the
    // 1024 slots free. Later sites go to the map.
    if (slot != nullptr && gKnownCallSiteCount + 1 < kKnownCallSiteSlots)
    {
        *slot = KnownCallSite{site, position};
        ++gKnownCallSiteCount;
    }
    else
    {
        if (gMoreCallSites == nullptr)
            gMoreCallSites = new std::unordered_map<CallSite, CallerPosition, CallSiteHash>;
        gMoreCallSites->emplace(site, position);
    }
    return position;
}

struct CallerSearch
{
    MonoImage* engine;
    MonoImage* corlib;
    CallerPosition position = {"", 0, false};
};

mono_bool VisitCallerFrame(MonoMethod* method, int32_t nativeOffset, int32_t, mono_bool managed, void* data)
{
    // Returning true ends the walk and false moves on to the next outer frame, so the search stays
    // at its default, not found, if no script frame turns up.
    CallerSearch& search = *static_cast<CallerSearch*>(data);
    if (!managed || method == nullptr)
        return false;
    MonoImage* image = mono_class_get_image(mono_method_get_class(method));
    // Engine and corlib frames are passed over, so the position is that of the script line that
    // called into them and not of the logging method itself.
    if (image == search.engine || image == search.corlib)
        return false;
    // The first script frame decides: without a position there is none to give
    search.position = LookUpCallSite(method, nativeOffset);
    return true;
}
} // namespace

void NoteScriptError()
{
    gScriptErrorCount++;
}

int GetScriptErrorCount()
{
    return gScriptErrorCount.load();
}

// Gives the position of the innermost script frame on the current thread. On false, file and line
// are left alone. The file pointer leads to a kept name and need not be copied or freed.
bool ScriptCallerPosition(char const*& file, int& line)
{
    MonoManager* manager = GetMonoManagerPtr();
    // A thread the runtime does not know has no managed frames to walk
    if (manager == nullptr || !mono_debug_enabled() || mono_domain_get() == nullptr)
        return false;
    CallerSearch search;
    search.engine = manager->GetEngineImage();
    search.corlib = mono_get_corlib();
    // The walk without IL offsets: with them it looks each frame up in the debug files.
    mono_stack_walk_no_il(&VisitCallerFrame, &search);
    // Also covers a script frame that was found but has no source file in its debug data.
    if (!search.position.found)
        return false;
    file = search.position.file;
    line = search.position.line;
    return true;
}

// Turns a managed exception into text, finds a script position in that text, counts the error and
// writes it to the log. The managed helper makes the text; without it only the prefix is logged.
void LogException(MonoException* exception, Object const* context, std::string const& prefix)
{
    // The formatted text of the managed stack-trace helper
    std::string message;
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* extract = manager != nullptr ? manager->GetCommonClasses().extractStringFromException : nullptr;
    if (extract != nullptr)
    {
        void* arguments[] = {exception};
        MonoObject* thrown = nullptr;
        MonoObject* result = mono_runtime_invoke(extract, nullptr, arguments, &thrown);
        // The helper itself threw. That second exception is not passed to LogException, which
        // would call the same helper again; a fixed text is logged and the function returns before
        // the error is counted.
        if (thrown != nullptr)
        {
            DebugStringToFile("Couldn't extract exception string from exception", 0, __FILE__, __LINE__, kModeLog, context);
            return;
        }
        message = MonoStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    if (!prefix.empty())
        message = prefix + message;

    // The first script frame's file and line
    int line = -1;
    std::string path;
    // The return value is not needed: line and path hold the first frame's position even when the
    // function returns false.
    ExceptionToLineAndPath(message, line, path);
    NoteScriptError();
    DebugStringToFile(message, 0, path.c_str(), line, 0x124, context);

    // What the runtime raises for an assembly it cannot bind (a damaged one, which passed the checks),
    // itself or inside a type initializer's failure (the text shows the innermost first): the run ends
    // with status 1, naming the assembly.
    std::string const first = message.substr(0, message.find('\n'));
    // Only the start of the first line is compared, colon included, so an exception name that
    // turns up later in the trace does not end the run.
    for (char const* failure : {"BadImageFormatException: ", "TypeLoadException: ", "InvalidProgramException: ",
                                "FieldAccessException: ", "MethodAccessException: "})
        if (manager != nullptr && first.compare(0, std::strlen(failure), failure) == 0)
            ReportDataFileFailure(manager->AssemblyPathOfTrace(message), "does not bind to the player: " + first);
}

// [SECTION] Finding and calling methods

MonoMethod* FindMethod(MonoClass* klass, char const* name, bool isStatic)
{
    // Searches the class itself before its bases, so a method redefined in a derived class is
    // found first. Parameters are not compared: among overloads in one class, the first one the
    // runtime lists is returned.
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            bool const methodIsStatic = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
            if (methodIsStatic == isStatic && std::strcmp(mono_method_get_name(method), name) == 0)
                return method;
        }
    }
    return nullptr;
}

// Returns a directly callable entry for MoveNext, or null if the method does not have the expected
// form. The caller calls it through a fixed function type, so the checks here are what make that
// type match.
void* GetMoveNextThunk(MonoMethod* moveNext)
{
    MonoMethodSignature* signature = moveNext != nullptr ? mono_method_signature(moveNext) : nullptr;
    // Required are a method of a reference type, no parameters and a Boolean result. An iterator
    // that is a struct is turned down.
    if (signature == nullptr || mono_class_is_valuetype(mono_method_get_class(moveNext)) ||
        mono_signature_get_param_count(signature) != 0 ||
        mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_BOOLEAN)
        return nullptr;
    return mono_method_get_unmanaged_thunk(moveNext);
}

void* GetCurrentThunk(MonoMethod* current)
{
    MonoMethodSignature* signature = current != nullptr ? mono_method_signature(current) : nullptr;
    if (signature == nullptr || mono_class_is_valuetype(mono_method_get_class(current)) ||
        mono_signature_get_param_count(signature) != 0)
        return nullptr;
    int const returned = mono_type_get_type(mono_signature_get_return_type(signature));
    // The result must be a reference that can be read as an object pointer. A getter that returns
    // an int, for example, would hand back the value itself, so it gets no thunk.
    if (returned != MONO_TYPE_OBJECT && returned != MONO_TYPE_CLASS)
        return nullptr;
    return mono_method_get_unmanaged_thunk(current);
}

// Unlike FindMethod, this passes over overloads with parameters and goes on into the base classes.
// With Start(int) in the class and Start() in its base, the one in the base is returned. The
// return type is not checked.
MonoMethod* FindVoidMethod(MonoClass* klass, char const* name)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            if ((mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0 ||
                std::strcmp(mono_method_get_name(method), name) != 0)
                continue;
            if (mono_signature_get_param_count(mono_method_signature(method)) == 0)
                return method;
        }
    }
    return nullptr;
}

// Matches the end of the name because C# gives an explicitly implemented interface member a name
// with the interface in front. The suffix "get_Current" finds both "get_Current" and
// "System.Collections.IEnumerator.get_Current".
MonoMethod* FindGetMethodSubstringEndsWith(MonoClass* klass, char const* suffix)
{
    size_t const suffixLength = std::strlen(suffix);
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            if ((mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0)
                continue;
            char const* name = mono_method_get_name(method);
            size_t const length = std::strlen(name);
            // The length is tested first, so the pointer can't land before the start of a name
            // shorter than the suffix.
            if (length >= suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0)
                return method;
        }
    }
    return nullptr;
}

// Prepares one argument in the form mono_runtime_invoke takes: a pointer to the data for value
// types, the object itself for references. The argument must not be null, and value is written
// only on a match.
bool MatchArgumentToParameter(MonoType* parameter, MonoObject* argument, void** value)
{
    int const code = mono_type_get_type(parameter);
    // The primitive types have consecutive codes from Boolean to R8. The codes must be equal, with
    // no widening: a boxed int for a float parameter returns false, and CallMethodChecked then
    // calls by name.
    if (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8)
    {
        if (ObjectTypeCode(argument) != code)
            return false;
        *value = mono_object_unbox(argument);
        return true;
    }
    switch (code)
    {
    case MONO_TYPE_VALUETYPE:
        // Structs and enums need the very same class, since the method will read the raw bytes as
        // its own type.
        if (mono_class_from_mono_type(parameter) != mono_object_get_class(argument))
            return false;
        *value = mono_object_unbox(argument);
        return true;
    case MONO_TYPE_CLASS:
        // A derived object is accepted for a base class parameter. The false leaves interfaces out
        // of this test.
        if (!mono_class_is_subclass_of(mono_object_get_class(argument), mono_class_from_mono_type(parameter), false))
            return false;
        *value = argument;
        return true;
    case MONO_TYPE_STRING:
        if (mono_object_get_class(argument) != mono_get_string_class())
            return false;
        *value = argument;
        return true;
    case MONO_TYPE_OBJECT:
        *value = argument;
        return true;
    // Parameters such as arrays and generic instances end here and are left to the call by name.
    default:
        return false;
    }
}

// Checks the target and the parameter count, then invokes the method directly, or through a
// managed helper if the argument's type does not fit. Null is returned after an error, but also
// for a void method or a null result, so it does not prove failure.
MonoObject* CallMethodChecked(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                              Object const* context)
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }
    char const* name = mono_method_get_name(method);
    MonoMethodSignature* signature = mono_method_signature(method);
    bool const isStatic = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    if (!isStatic)
    {
        if (instance == nullptr)
        {
            ErrorString(Format("Failed to call function %s because the instance was null", name));
            return nullptr;
        }
        // The class passed in is replaced by the instance's own, which is why the overload taking
        // a method name can pass null for it.
        klass = mono_object_get_class(instance);
    }
    else if (klass == nullptr)
    {
        ErrorString(Format("Failed to call function %s because the class was null", name));
        return nullptr;
    }

    // Shape of the call
    int const parameterCount = static_cast<int>(mono_signature_get_param_count(signature));
    // One place is enough, because methods with more than one parameter are turned down below.
    void* arguments[1] = {nullptr};
    void** passed = nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;
    // A method without parameters is called even if an argument was given; the argument is then
    // ignored.
    if (parameterCount > 0)
    {
        // One argument for a method with two parameters logs "with 1 parameter but the function
        // requires 2". Without an argument the other text is used.
        if (parameterCount != 1 || argument == nullptr)
        {
            ErrorString(Format(kFailedToCallFunction, name, mono_class_get_name(klass)) +
                        Format(argument == nullptr ? kNoParameters : kOneParameter, name, parameterCount));
            return nullptr;
        }
        void* iterator = nullptr;
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        // A mismatch is not yet an error: the managed invoker gets the method's name and the boxed
        // argument, and the call is resolved there.
        if (!MatchArgumentToParameter(parameter, argument, &arguments[0]))
        {
            // By name in managed code
            MonoManager* manager = GetMonoManagerPtr();
            CommonMonoClasses const* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
            void* byName[3] = {nullptr, MonoStringNew(name), argument};
            MonoMethod* invoker = nullptr;
            if (!isStatic)
            {
                byName[0] = instance;
                invoker = common != nullptr ? common->invokeMember : nullptr;
            }
            else
            {
                // A static method has no instance, so the invoker is given the reflection object
                // of the class in its place.
                byName[0] = mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
                invoker = common != nullptr ? common->invokeStatic : nullptr;
            }
            if (invoker == nullptr)
                return nullptr;
            // The invoker is itself static, so the instance is null here; the real target travels
            // as the first argument.
            result = mono_runtime_invoke(invoker, nullptr, byName, &exception);
            if (exception != nullptr)
            {
                LogException(reinterpret_cast<MonoException*>(exception), context);
                return nullptr;
            }
            return result;
        }
        passed = arguments;
    }

    // The array pointer is still null for a method without parameters. A static method gets no
    // instance, even if the caller passed one.
    result = mono_runtime_invoke(method, isStatic ? nullptr : instance, passed, &exception);
    if (exception != nullptr)
    {
        LogException(reinterpret_cast<MonoException*>(exception), context);
        return nullptr;
    }
    return result;
}

MonoObject* CallMethodChecked(MonoObject* instance, char const* methodName, MonoObject* argument, Object const* context)
{
    if (instance == nullptr)
    {
        ErrorString(Format("Failed to call function %s because the instance was null", methodName));
        return nullptr;
    }
    // The search starts at the object's actual class, so a redefined method is found before the
    // one it replaces. If nothing is found, the null goes on to the other overload, which logs it.
    MonoMethod* method = FindMethod(mono_object_get_class(instance), methodName, false);
    return CallMethodChecked(nullptr, instance, method, argument, context);
}

// The arguments go to the runtime unchecked, so the array must fit the method's signature:
// pointers to the data for value types, objects for references.
MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments)
{
    if (method == nullptr)
    {
        DebugStringToFile("Couldn't call method  because it wasn't found.", 0, __FILE__, __LINE__, kModeLog);
        return nullptr;
    }
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        LogException(reinterpret_cast<MonoException*>(exception), nullptr);
        return nullptr;
    }
    return result;
}

MonoObject* CallStaticMonoMethod(char const* className, char const* methodName, void** arguments)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = nullptr;
    if (manager != nullptr)
    {
        klass = manager->GetMonoClass(className, kEngineNameSpace);
        // The editor namespace is tried only when the engine one has no such class, so the
        // engine's class wins if both have the name.
        if (klass == nullptr)
            klass = manager->GetMonoClass(className, kEditorNameSpace);
    }
    if (klass == nullptr)
    {
        DebugStringToFile(Format("Couldn't call method %s because the class %s couldn't be found.", methodName, className),
                          0, __FILE__, __LINE__, kModeLog);
        return nullptr;
    }
    // A count of -1 accepts any number of parameters, so the name should not be overloaded, or the
    // arguments may not fit the method that is found.
    MonoMethod* method = mono_class_get_method_from_name(klass, methodName, -1);
    if (method == nullptr)
    {
        DebugStringToFile(Format("Couldn't call method %s in class %s because it wasn't found.", methodName, className),
                          0, __FILE__, __LINE__, kModeLog);
        return nullptr;
    }
    return CallStaticMonoMethod(method, arguments);
}

// Copies the data of a boxed struct or number into native memory. On false the destination is
// untouched.
bool CopyUnboxedValue(MonoObject* boxed, void* destination, size_t destinationSize)
{
    if (boxed == nullptr || destination == nullptr)
        return false;
    MonoClass* klass = mono_object_get_class(boxed);
    if (!mono_class_is_valuetype(klass))
        return false;
    int const size = mono_class_value_size(klass, nullptr);
    // The boxed type may be smaller than the destination but not larger. A 12-byte struct fits a
    // 16-byte destination, whose last 4 bytes keep their old content, while a 16-byte struct is
    // refused for a 12-byte one.
    if (size < 0 || static_cast<size_t>(size) > destinationSize)
        return false;
    std::memcpy(destination, mono_object_unbox(boxed), static_cast<size_t>(size));
    return true;
}
