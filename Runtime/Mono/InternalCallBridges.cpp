// The internal-call bridges the scripts reach, made as the assemblies load (see the header): each script
// method's body is walked instruction by instruction for the methods it names; an engine internal call
// among them gets its bridge, an engine method written in managed code has its own body walked the same
// way, down to kEngineDepth levels (the game's calls reach every bridge they use within five).

#include "Runtime/Mono/InternalCallBridges.h"

#include <mono/metadata/opcodes.h>
#include <mono/metadata/tokentype.h>

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace
{
UInt32 const kInternalCallImpl = 0x1000; // the implementation flag of an internal call
UInt32 const kMethodDefToken = 0x06000000;
int const kEngineDepth = 6; // engine methods read below a script's call

struct BridgeSearch
{
    MonoImage* engine = nullptr;
    std::unordered_set<MonoMethod*> bridged; // internal calls asked for
    std::unordered_map<MonoMethod*, int> walked; // engine methods whose bodies were read, at their least depth
    InternalCallBridgeCount count;
};

// The operand's size after an instruction's opcode; -1 for one that does not read (a custom prefix).
int OperandSize(MonoOpcodeEnum opcode, unsigned char const* operand, unsigned char const* end)
{
    switch (mono_opcodes[opcode].argument)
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
    case MonoInlineSwitch:
    {
        if (end - operand < 4)
            return -1;
        UInt32 targets = 0;
        std::memcpy(&targets, operand, 4);
        if (targets > static_cast<UInt32>(end - operand) / 4)
            return -1;
        return 4 + 4 * static_cast<int>(targets);
    }
    default:
        return 4;
    }
}

void VisitCallee(BridgeSearch& search, MonoMethod* callee, int depth);

// Every method the body names, as call, virtual call, construction or function pointer.
void WalkBody(BridgeSearch& search, MonoMethod* method, int depth)
{
    UInt32 implFlags = 0;
    UInt32 const flags = mono_method_get_flags(method, &implFlags);
    if ((implFlags & kInternalCallImpl) != 0 || (flags & MONO_METHOD_ATTR_PINVOKE_IMPL) != 0 ||
        (flags & MONO_METHOD_ATTR_ABSTRACT) != 0)
        return;
    MonoMethodHeader* header = mono_method_get_header(method);
    if (header == nullptr)
        return;
    search.count.scanned++;
    UInt32 size = 0;
    UInt32 maxStack = 0;
    unsigned char const* code = mono_method_header_get_code(header, &size, &maxStack);
    MonoImage* image = mono_class_get_image(mono_method_get_class(method));
    unsigned char const* end = code != nullptr ? code + size : nullptr;
    for (unsigned char const* ip = code; ip != nullptr && ip < end;)
    {
        // The runtime's own prefix appears only in its wrappers, never in an assembly's code
        if (*ip == MONO_CUSTOM_PREFIX)
            break;
        unsigned char const* at = ip;
        MonoOpcodeEnum const opcode = mono_opcode_value(&at, end);
        if (opcode < 0 || opcode >= MONO_CEE_LAST)
            break;
        unsigned char const* operand = ip + (*ip == 0xFE ? 2 : 1);
        int const operandSize = operand <= end ? OperandSize(opcode, operand, end) : -1;
        if (operandSize < 0 || end - operand < operandSize)
            break;
        if (mono_opcodes[opcode].argument == MonoInlineMethod)
        {
            UInt32 token = 0;
            std::memcpy(&token, operand, 4);
            // A generic method's instance is no internal call; a definition or a reference may be
            UInt32 const table = token & 0xFF000000;
            if (table == MONO_TOKEN_METHOD_DEF || table == MONO_TOKEN_MEMBER_REF)
                if (MonoMethod* callee = mono_get_method(image, token, nullptr))
                    VisitCallee(search, callee, depth);
        }
        ip = operand + operandSize;
    }
    mono_metadata_free_mh(header);
}

void VisitCallee(BridgeSearch& search, MonoMethod* callee, int depth)
{
    if (mono_class_get_image(mono_method_get_class(callee)) != search.engine)
        return;
    UInt32 implFlags = 0;
    mono_method_get_flags(callee, &implFlags);
    if ((implFlags & kInternalCallImpl) != 0)
    {
        if (!search.bridged.insert(callee).second)
            return;
        mono_compile_method(callee);
        search.count.compiled++;
    }
    else if (depth < kEngineDepth)
    {
        // Read again when reached nearer the scripts: its own calls then reach a level further
        auto const walked = search.walked.emplace(callee, depth);
        if (!walked.second && walked.first->second <= depth)
            return;
        walked.first->second = depth;
        WalkBody(search, callee, depth + 1);
    }
}
} // namespace

InternalCallBridgeCount PrepareInternalCallBridges(MonoImage* engine, std::vector<MonoImage*> const& scripts)
{
    BridgeSearch search;
    search.engine = engine;
    if (engine == nullptr)
        return search.count;
    for (MonoImage* image : scripts)
    {
        if (image == nullptr || image == engine)
            continue;
        MonoTableInfo const* methods = mono_image_get_table_info(image, MONO_TABLE_METHOD);
        int const rows = methods != nullptr ? mono_table_info_get_rows(methods) : 0;
        for (int row = 0; row < rows; row++)
        {
            MonoMethod* method = mono_get_method(image, kMethodDefToken | static_cast<UInt32>(row + 1), nullptr);
            if (method != nullptr)
                WalkBody(search, method, 0);
        }
    }
    return search.count;
}
