#include "Runtime/Mono/ScriptCodeLoader.h"

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/Types.h"

#include <mono/metadata/opcodes.h>
#include <mono/metadata/row-indexes.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace
{
// How many calls deep a script method's callees get their code.
int const kCalleeDepth = 2;
// How many calls further the code is read for the internal calls it makes: they get their bridges (the
// engine's rays, cross-fades and GUI calls sit up to five calls below a script's), the methods between
// keep their code to their first calls.
int const kBridgeDepth = 4;
// Metadata tables of the method tokens followed (generic instantiations are left to their first call).
UInt32 const kMethodDefTable = 0x06, kMemberRefTable = 0x0a;
// Signature flags: generic parameters, the variable-argument convention.
UInt8 const kGenericSignature = 0x10, kVarargSignature = 0x05;

// What was reached, with the most calls deep it was followed, and what got its code.
struct Loaded
{
    std::unordered_map<MonoMethod*, int> methods;
    std::unordered_map<MonoClass*, int> classes;
    std::unordered_set<MonoMethod*> withCode;
    // Whether a class's static constructor keeps its methods to their first calls.
    std::unordered_map<MonoClass*, bool> waits;
    // Whether an assembly has an ahead-of-time image beside it.
    std::unordered_map<MonoImage*, bool> imaged;
};

// Whether the item is reached deeper than before (then noted).
template <class Key> bool ReachedDeeper(std::unordered_map<Key*, int>& reached, Key* key, int depth)
{
    auto const found = reached.emplace(key, depth);
    if (found.second)
        return true;
    if (found.first->second >= depth)
        return false;
    found.first->second = depth;
    return true;
}

Loaded& TheLoaded()
{
    static Loaded* const loaded = new Loaded;
    return *loaded;
}

// A generic class's methods get code per instantiation, at their first call.
bool IsGeneric(MonoClass* klass)
{
    for (MonoClass* walk = klass; walk != nullptr; walk = mono_class_get_nesting_type(walk))
        if (std::strchr(mono_class_get_name(walk), '`') != nullptr)
            return true;
    return false;
}

// A method of its own type parameters, or of a variable argument list, read from the first byte of its
// signature.
bool IsGenericOrVarargDefinition(MonoMethod* method)
{
    UInt32 const token = mono_method_get_token(method);
    if ((token >> 24) != kMethodDefTable || (token & 0xffffff) == 0)
        return true;
    MonoImage* image = mono_class_get_image(mono_method_get_class(method));
    MonoTableInfo const* methods = mono_image_get_table_info(image, MONO_TABLE_METHOD);
    UInt32 const row = (token & 0xffffff) - 1;
    if (methods == nullptr || row >= UInt32(mono_table_info_get_rows(methods)))
        return true;
    char const* blob = mono_metadata_blob_heap(image, mono_metadata_decode_row_col(methods, int(row), MONO_METHOD_SIGNATURE));
    mono_metadata_decode_blob_size(blob, &blob);
    UInt8 const callingConvention = UInt8(*blob);
    return (callingConvention & kGenericSignature) != 0 || (callingConvention & 0x0f) == kVarargSignature;
}

UInt32 ReadUInt32(mono_byte const* ip)
{
    return UInt32(ip[0]) | UInt32(ip[1]) << 8 | UInt32(ip[2]) << 16 | UInt32(ip[3]) << 24;
}

// Bytes of an instruction's operand by its kind (a switch's table excluded).
int OperandSize(int kind)
{
    switch (kind)
    {
    case MonoInlineNone:
        return 0;
    case MonoShortInlineVar:
    case MonoShortInlineBrTarget:
    case MonoShortInlineI:
        return 1;
    case MonoInlineVar:
        return 2;
    case MonoInlineR:
    case MonoInlineI8:
        return 8;
    default:
        return 4;
    }
}

// Calls visit(opcode, kind, token) for each instruction of the method's code (token: the operand of a
// token-taking one); visit returns false to stop. False when the method has no code or it ends broken.
template <class Visit> bool ForEachInstruction(MonoMethod* method, Visit visit)
{
    MonoMethodHeader* header = mono_method_get_header(method);
    if (header == nullptr)
        return false;
    UInt32 size = 0, maxStack = 0;
    mono_byte const* ip = reinterpret_cast<mono_byte const*>(mono_method_header_get_code(header, &size, &maxStack));
    mono_byte const* const end = ip + size;
    bool whole = ip != nullptr;
    while (whole && ip < end)
    {
        // The opcode (one or two bytes: the reader stops on its last), then its operand
        int const opcode = mono_opcode_value(&ip, end);
        whole = opcode >= 0 && opcode < MONO_CEE_LAST;
        if (!whole)
            break;
        ++ip;
        int const kind = mono_opcodes[opcode].argument;
        whole = end - ip >= OperandSize(kind);
        if (!whole || !visit(opcode, kind, kind == MonoInlineNone || OperandSize(kind) < 4 ? 0u : ReadUInt32(ip)))
            break;
        if (kind == MonoInlineSwitch)
        {
            UInt32 const targets = ReadUInt32(ip);
            whole = UInt32(end - ip - 4) / 4 >= targets;
            ip += whole ? 4 + 4 * size_t(targets) : 0;
        }
        else
            ip += OperandSize(kind);
    }
    mono_metadata_free_mh(header);
    return whole;
}

bool IsCorlib(MonoClass* klass)
{
    return mono_class_get_image(klass) == mono_get_corlib();
}

// A static constructor that only stores values in its own class's fields (constants, strings, new arrays
// and their initial contents, new values of value types and new base-library collections), so that when
// it runs can't be seen: it reads no other class's state and calls no script code.
bool OnlyInitialisesItsFields(MonoMethod* constructor)
{
    MonoClass* const klass = mono_method_get_class(constructor);
    MonoImage* const image = mono_class_get_image(klass);
    bool pure = true;
    bool const whole = ForEachInstruction(constructor, [&](int opcode, int kind, UInt32 token) {
        switch (kind)
        {
        case MonoInlineField:
        {
            MonoClass* owner = nullptr;
            pure = (opcode == MONO_CEE_STSFLD || opcode == MONO_CEE_LDSFLD || opcode == MONO_CEE_LDSFLDA) &&
                   mono_field_from_token(image, token, &owner, nullptr) != nullptr && owner == klass;
            break;
        }
        case MonoInlineMethod:
        {
            MonoMethod* callee = mono_get_method(image, token, nullptr);
            MonoClass* calleeClass = callee != nullptr ? mono_method_get_class(callee) : nullptr;
            char const* name = callee != nullptr ? mono_method_get_name(callee) : "";
            if (calleeClass == nullptr)
                pure = false;
            else if (std::strcmp(name, ".ctor") == 0)
                pure = (opcode == MONO_CEE_NEWOBJ || opcode == MONO_CEE_CALL) &&
                       (IsCorlib(calleeClass) || mono_class_is_valuetype(calleeClass));
            else
                pure = opcode == MONO_CEE_CALL && IsCorlib(calleeClass) && std::strcmp(name, "InitializeArray") == 0 &&
                       std::strcmp(mono_class_get_name(calleeClass), "RuntimeHelpers") == 0;
            break;
        }
        case MonoInlineNone:
            // Loads of constants and arguments, stack and array element operations, conversions, the return
            pure = opcode != MONO_CEE_CALLI && opcode != MONO_CEE_THROW && opcode != MONO_CEE_LOCALLOC &&
                   opcode != MONO_CEE_CPBLK && opcode != MONO_CEE_INITBLK && opcode != MONO_CEE_ARGLIST &&
                   opcode != MONO_CEE_ENDFINALLY && opcode != MONO_CEE_RETHROW;
            break;
        case MonoInlineType:
            pure = opcode == MONO_CEE_NEWARR || opcode == MONO_CEE_STOBJ || opcode == MONO_CEE_INITOBJ ||
                   opcode == MONO_CEE_LDELEMA || opcode == MONO_CEE_STELEM || opcode == MONO_CEE_LDOBJ;
            break;
        case MonoInlineString:
        case MonoInlineTok:
        case MonoInlineI:
        case MonoInlineI8:
        case MonoInlineR:
        case MonoShortInlineI:
        case MonoShortInlineR:
        case MonoShortInlineVar:
        case MonoInlineVar:
            break;
        default:
            // Branches, switches and the rest
            pure = false;
            break;
        }
        return pure;
    });
    return whole && pure;
}

// A static constructor that getting the class's code would run now, visibly (found once per class).
bool HasStaticConstructorToWaitFor(MonoClass* klass)
{
    auto const known = TheLoaded().waits.find(klass);
    if (known != TheLoaded().waits.end())
        return known->second;
    MonoMethod* constructor = mono_class_get_method_from_name(klass, ".cctor", 0);
    bool const waits = constructor != nullptr && !OnlyInitialisesItsFields(constructor);
    TheLoaded().waits.emplace(klass, waits);
    return waits;
}

void LoadClassCode(MonoClass* klass, int depth);

// Code is got at load only from an image (NAME.so beside the assembly): compiling an assembly without
// one at load would cost what its first calls cost, all at once.
bool HasImageBeside(MonoImage* image)
{
    auto const known = TheLoaded().imaged.find(image);
    if (known != TheLoaded().imaged.end())
        return known->second;
    char const* file = mono_image_get_filename(image);
    struct stat info;
    bool const imaged = file != nullptr && stat((std::string(file) + ".so").c_str(), &info) == 0 && S_ISREG(info.st_mode);
    TheLoaded().imaged.emplace(image, imaged);
    return imaged;
}

bool ReturnsEnumerator(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    MonoType* returned = signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
    MonoClass* klass = returned != nullptr && mono_type_get_type(returned) == MONO_TYPE_CLASS ? mono_class_from_mono_type(returned) : nullptr;
    return klass != nullptr && IsCorlib(klass) && std::strcmp(mono_class_get_name(klass), "IEnumerator") == 0;
}

bool IsInternalCall(MonoMethod* method)
{
    UInt32 implementation = 0;
    mono_method_get_flags(method, &implementation);
    return (implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0;
}

// One method and, while depth allows, what its code calls; below depth 0 only internal calls get code
// (their bridges), down to -kBridgeDepth.
void LoadMethodCode(MonoMethod* method, int depth)
{
    Loaded& loaded = TheLoaded();
    if (!ReachedDeeper(loaded.methods, method, depth))
        return;
    if ((depth >= 0 || IsInternalCall(method)) && loaded.withCode.count(method) == 0 && CanLoadScriptMethodCode(method) &&
        HasImageBeside(mono_class_get_image(mono_method_get_class(method))) && mono_compile_method(method) != nullptr)
    {
        loaded.withCode.insert(method);
        // A coroutine's step and yielded value are called through entry points, which the runtime makes
        // as they are asked for
        if (std::strcmp(mono_method_get_name(method), "MoveNext") == 0 && GetMoveNextThunk(method) != nullptr)
            GetCurrentThunk(FindGetMethodSubstringEndsWith(mono_method_get_class(method), "get_Current"));
    }
    MonoClass* klass = mono_method_get_class(method);
    // The base library's own calls stay with their first call
    if (depth <= -kBridgeDepth || IsCorlib(klass) || IsGeneric(klass))
        return;
    MonoImage* image = mono_class_get_image(klass);
    ForEachInstruction(method, [&](int opcode, int kind, UInt32 token) {
        UInt32 const table = token >> 24;
        if (kind != MonoInlineMethod || (table != kMethodDefTable && table != kMemberRefTable))
            return true;
        MonoMethod* callee = mono_get_method(image, token, nullptr);
        if (callee == nullptr)
            return true;
        // An object the code builds: its class's code too, as deep (a closure's body, an iterator's steps)
        if (depth > 0 && opcode == MONO_CEE_NEWOBJ && !IsCorlib(mono_method_get_class(callee)))
            LoadClassCode(mono_method_get_class(callee), depth);
        // A coroutine's method only builds its iterator: the iterator's steps are what it calls
        LoadMethodCode(callee, depth > 0 && ReturnsEnumerator(callee) ? depth : depth - 1);
        return true;
    });
}

// The class's methods and its nested classes', each followed depth calls deep.
void LoadClassCode(MonoClass* klass, int depth)
{
    if (IsGeneric(klass) || !ReachedDeeper(TheLoaded().classes, klass, depth))
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        LoadMethodCode(method, depth);
    iterator = nullptr;
    while (MonoClass* nested = mono_class_get_nested_types(klass, &iterator))
        LoadClassCode(nested, depth);
}
} // namespace

bool CanLoadScriptMethodCode(MonoMethod* method)
{
    MonoClass* klass = mono_method_get_class(method);
    UInt32 implementation = 0;
    UInt32 const flags = mono_method_get_flags(method, &implementation);
    return (flags & (MONO_METHOD_ATTR_ABSTRACT | MONO_METHOD_ATTR_PINVOKE_IMPL)) == 0 &&
           (implementation & MONO_METHOD_IMPL_ATTR_RUNTIME) == 0 && !IsGeneric(klass) &&
           !IsGenericOrVarargDefinition(method) && !HasStaticConstructorToWaitFor(klass);
}

namespace
{
bool s_LoadsCodeAtLoad = true;
} // namespace

void SetScriptCodeLoadedAtLoad(bool loaded)
{
    s_LoadsCodeAtLoad = loaded;
}

void LoadScriptClassCode(MonoClass* klass, MonoClass* stopAt)
{
    if (!s_LoadsCodeAtLoad)
        return;
    for (MonoClass* walk = klass; walk != nullptr && walk != stopAt; walk = mono_class_get_parent(walk))
    {
        if (IsCorlib(walk))
            break;
        LoadClassCode(walk, kCalleeDepth);
    }
}

bool HasLoadedScriptMethodCode(MonoMethod* method)
{
    return TheLoaded().withCode.count(method) != 0;
}
