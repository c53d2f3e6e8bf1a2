// The managed runtime's manager: starting the runtime with the data folder's checked base library,
// reading, checking and opening every assembly, binding the engine's classes and the scripts' to them,
// and the look-ups of assemblies, classes and script assets the engine makes.
//
// Sections (each marked "[SECTION] name" below):
//   The runtime's state, domain and culture
//   Binding checks: internal calls and references
//   Files beside an assembly: debug symbols and ahead-of-time images
//   Reading, checking and opening an assembly
//   The manager and the assemblies its build needs
//   Loading assemblies
//   Reloading: unbind, load, bind
//   Traces, class tables and common classes
//   Assemblies, classes and scripts looked up
//   Starting and ending the runtime

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/AheadOfTimeImageCheck.h"
#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/DebugSymbolCheck.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRefCounted.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/WrapperOwnedNatives.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/DataFileFailure.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <sys/stat.h>

char const* const kEngineNameSpace = "KreloEngine";
char const* const kEditorNameSpace = "KreloEditor";
char const* const kEngineAssemblyIdentifier = "Krelo Engine Special";
char const* const kEditorAssemblyIdentifier = "Krelo Editor Special";
char const* const kEngineAssemblyFileName = "KreloEngine.dll";

MonoClass** gClassIDToClass = nullptr;
MonoVTable** gClassIDToVTable = nullptr;
int gClassIDTableSize = 0;

// [SECTION] The runtime's state, domain and culture

namespace
{
// The two assembly folders as one search list for the runtime.
std::string gAssemblyPaths;
std::string gKreloEngineDLL;
std::string gMonoDomainLoadDLL;
MonoDomain* gCreatedDomain = nullptr;
std::vector<MonoManager::RegisterInternalCallsFunction*>* gRegisterInternalCalls = nullptr;
std::vector<MonoManager::RegisterInternalCallsFunction*> gBindingsRegistration;

enum RuntimeState
{
    kNotStarted,
    kStarted,
    kStopped
};
RuntimeState gRuntimeState = kNotStarted;

// A method definition's token: its table (6) in the top byte, its row from 1 below.
UInt32 const kMethodDefToken = 0x06000000;

// Weak handles the runtime's table holds from the start (coroutines take one each).
int const kWeakHandlesReserved = 1024;

void RegisterDomainAndLoadAssemblies()
{
    gCreatedDomain = mono_domain_get();
}

void DoUnloadDomain(MonoDomain* domain)
{
    // Scripts run in the root domain, which is never unloaded.
    if (domain == nullptr || domain == mono_get_root_domain())
        return;
    mono_domain_set(mono_get_root_domain(), false);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* loader = manager != nullptr ? manager->GetMonoClass("KreloDomainLoad", kEngineNameSpace) : nullptr;
    MonoMethod* unload = loader != nullptr ? mono_class_get_method_from_name(loader, "UnloadDomain", 0) : nullptr;
    if (unload == nullptr)
        return;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(unload, nullptr, nullptr, &exception);
    if (exception != nullptr)
        printf_console("Exception unloading domain\n");
}

MonoClass* ClassFromCorlib(char const* nameSpace, char const* name)
{
    return mono_class_from_name(mono_get_corlib(), nameSpace, name);
}

// Sets a static or instance property of a corlib object; false when it is missing or throws.
bool SetCorlibProperty(MonoClass* klass, void* target, char const* name, MonoObject* value)
{
    MonoProperty* property = klass != nullptr ? mono_class_get_property_from_name(klass, name) : nullptr;
    if (property == nullptr)
        return false;
    void* arguments[] = {value};
    MonoObject* exception = nullptr;
    mono_property_set_value(property, target, arguments, &exception);
    return exception == nullptr;
}

// Culture-dependent formatting, parsing and comparison run with the invariant culture, so a run gives
// the same texts and orders whatever the machine's locale settings: the default of every thread, and
// the culture of the main thread itself.
bool UseInvariantCulture()
{
    MonoClass* culture = ClassFromCorlib("System.Globalization", "CultureInfo");
    MonoClass* thread = ClassFromCorlib("System.Threading", "Thread");
    MonoProperty* invariantProperty = culture != nullptr ? mono_class_get_property_from_name(culture, "InvariantCulture") : nullptr;
    MonoObject* invariant = invariantProperty != nullptr ? mono_property_get_value(invariantProperty, nullptr, nullptr, nullptr) : nullptr;
    if (invariant == nullptr || thread == nullptr)
        return false;
    MonoObject* current = reinterpret_cast<MonoObject*>(mono_thread_current());
    return SetCorlibProperty(culture, nullptr, "DefaultThreadCurrentCulture", invariant) &&
           SetCorlibProperty(culture, nullptr, "DefaultThreadCurrentUICulture", invariant) &&
           SetCorlibProperty(thread, current, "CurrentCulture", invariant) &&
           SetCorlibProperty(thread, current, "CurrentUICulture", invariant);
}

// [SECTION] Binding checks: internal calls and references

// The first method of the image implemented as an internal call that no registered function answers
// (as Class::Method); empty when every one binds.
std::string FirstUnboundInternalCall(MonoImage* image)
{
    UInt32 const kInternalCallImpl = 0x1000;
    MonoTableInfo const* methods = mono_image_get_table_info(image, MONO_TABLE_METHOD);
    int const rows = methods != nullptr ? mono_table_info_get_rows(methods) : 0;
    for (int row = 0; row < rows; row++)
    {
        UInt32 const implFlags = mono_metadata_decode_row_col(methods, row, MONO_METHOD_IMPLFLAGS);
        if ((implFlags & kInternalCallImpl) == 0)
            continue;
        MonoMethod* method = mono_get_method(image, kMethodDefToken | static_cast<UInt32>(row + 1), nullptr);
        if (method == nullptr)
            return "#" + std::to_string(row + 1);
        if (mono_lookup_internal_call(method) == nullptr)
            return std::string(mono_class_get_name(mono_method_get_class(method))) + "::" + mono_method_get_name(method);
    }
    return std::string();
}

// Resolves a type token with its error reported, not asserted (exported by the runtime, not declared in
// its embedding headers).
extern "C" MonoClass* mono_class_get_checked(MonoImage* image, uint32_t typeToken, MonoError* error);

// The first reference of the image the runtime cannot resolve: a type reference to no type, a type of
// its own that cannot be loaded (a field's type or its parent missing), a member reference to no member
// (as what it names); empty when every one resolves. The runtime would otherwise abort on it where a
// method using it is compiled, or raise it in the middle of a frame.
std::string FirstUnresolvedReference(MonoImage* image)
{
    UInt32 const kTypeRefToken = 0x01000000, kTypeDefToken = 0x02000000, kMemberRefToken = 0x0A000000;
    auto classOf = [image](UInt32 token, std::string* problem) -> MonoClass* {
        MonoError error;
        MonoClass* klass = mono_class_get_checked(image, token, &error);
        if (!mono_error_ok(&error))
        {
            *problem = mono_error_get_message(&error) != nullptr ? mono_error_get_message(&error) : "";
            mono_error_cleanup(&error);
            return nullptr;
        }
        return klass;
    };
    std::string problem;
    MonoTableInfo const* typeRefs = mono_image_get_table_info(image, MONO_TABLE_TYPEREF);
    int const typeRefRows = typeRefs != nullptr ? mono_table_info_get_rows(typeRefs) : 0;
    for (int row = 0; row < typeRefRows; row++)
    {
        if (classOf(kTypeRefToken | static_cast<UInt32>(row + 1), &problem) == nullptr)
        {
            char const* nameSpace = mono_metadata_string_heap(image, mono_metadata_decode_row_col(typeRefs, row, MONO_TYPEREF_NAMESPACE));
            char const* name = mono_metadata_string_heap(image, mono_metadata_decode_row_col(typeRefs, row, MONO_TYPEREF_NAME));
            return "its type reference " + std::string(nameSpace) + (*nameSpace != 0 ? "." : "") + name + " cannot be resolved";
        }
    }
    MonoTableInfo const* typeDefs = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    int const typeDefRows = typeDefs != nullptr ? mono_table_info_get_rows(typeDefs) : 0;
    for (int row = 1; row < typeDefRows; row++) // past the module's own type
    {
        MonoClass* klass = classOf(kTypeDefToken | static_cast<UInt32>(row + 1), &problem);
        if (klass == nullptr || !mono_class_init(klass))
        {
            char const* name = mono_metadata_string_heap(image, mono_metadata_decode_row_col(typeDefs, row, MONO_TYPEDEF_NAME));
            return "its type " + std::string(name) + " cannot be loaded" + (problem.empty() ? "" : " (" + problem + ")");
        }
    }
    MonoTableInfo const* memberRefs = mono_image_get_table_info(image, MONO_TABLE_MEMBERREF);
    int const memberRefRows = memberRefs != nullptr ? mono_table_info_get_rows(memberRefs) : 0;
    for (int row = 0; row < memberRefRows; row++)
    {
        char const* signature = mono_metadata_blob_heap(image, mono_metadata_decode_row_col(memberRefs, row, MONO_MEMBERREF_SIGNATURE));
        mono_metadata_decode_blob_size(signature, &signature);
        char const* name = mono_metadata_string_heap(image, mono_metadata_decode_row_col(memberRefs, row, MONO_MEMBERREF_NAME));
        bool found = false;
        if (IsFieldSignature(static_cast<unsigned char>(*signature))) // a field: looked up in its class by name
        {
            UInt32 const parent = MemberRefParentTypeToken(mono_metadata_decode_row_col(memberRefs, row, MONO_MEMBERREF_CLASS));
            MonoClass* klass = parent != 0 ? classOf(parent, &problem) : nullptr;
            found = klass != nullptr && mono_class_get_field_from_name(klass, name) != nullptr;
        }
        else
        {
            found = mono_get_method(image, kMemberRefToken | static_cast<UInt32>(row + 1), nullptr) != nullptr;
        }
        if (!found)
            return "its member reference " + std::string(name) + " (#" + std::to_string(row + 1) + ") names no member";
    }
    return std::string();
}

// [SECTION] Files beside an assembly: debug symbols and ahead-of-time images

// A file of the data folder that is there but is not one the runtime may read (not a regular file, or
// past its kind's limit). One that is too large is refused by name; one of another kind, which the bundle
// may lack, is logged as an error with what becomes of it (then not used). False when neither.
bool ReportOutsideFileKind(std::string const& path, OutsideFileStatus status, long long limit, std::string const& outcome)
{
    if (status == kOutsideFileTooLarge)
        ReportDataFileFailure(path, OutsideFileProblem(status, limit));
    else if (status == kOutsideFileNotRegular)
        ErrorString(path + " " + OutsideFileProblem(status, limit) + ": " + outcome);
    return status == kOutsideFileTooLarge || status == kOutsideFileNotRegular;
}

// Hands the runtime the assembly's debug symbols (NAME.mdb beside it) as checked bytes before it loads
// the assembly (which would read the file by name): a damaged file is ignored with a warning, and the
// runtime gets an empty one in its place (traces then show no source positions).
void OpenCheckedDebugSymbols(MonoImage* image, std::string const& assemblyPath)
{
    std::string const path = assemblyPath + ".mdb";
    std::string bytes, damage;
    OutsideFileStatus const read = ReadOutsideFile(&bytes, path, kDebugSymbolsFileLimit);
    if (read == kOutsideFileMissing)
        return;
    bool const refusedKind = ReportOutsideFileKind(path, read, kDebugSymbolsFileLimit, "the debug symbols are not used");
    MonoTableInfo const* modules = mono_image_get_table_info(image, MONO_TABLE_MODULE);
    if (modules == nullptr || mono_table_info_get_rows(modules) < 1)
        return;
    UInt32 const mvid = mono_metadata_decode_row_col(modules, 0, MONO_MODULE_MVID);
    unsigned char const* identifier =
        mvid != 0 ? reinterpret_cast<unsigned char const*>(mono_metadata_guid_heap(image, mvid)) : nullptr;
    if (refusedKind)
        damage = OutsideFileProblem(read, kDebugSymbolsFileLimit);
    else if (read != kOutsideFileRead)
        damage = "unreadable";
    else if (!CheckDebugSymbols(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), &damage))
        ;
    else if (identifier != nullptr && std::memcmp(bytes.data() + 16, identifier, 16) != 0)
        damage = "made for another build of the assembly";
    if (!damage.empty())
    {
        if (!refusedKind)
            WarningString("The debug symbols " + path + " are ignored: " + damage);
        if (identifier == nullptr)
            return;
        bytes = EmptyDebugSymbols(identifier);
    }
    mono_debug_open_image_from_memory(image, reinterpret_cast<mono_byte const*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Whether the assembly's ahead-of-time image (NAME.so beside it), when there is one, may be mapped with
// the assembly's bytes: a damaged one, one without its record or one compiled from other bytes is refused
// with a warning and the assembly compiled as it runs. Once an assembly differs from its image, the
// images of the assemblies loaded after it are refused too: an image holds the layouts of the types it
// uses from the assemblies it references.
//
// What the loads of one start of the runtime have found, for the loads after them; a start begins with
// none (an attempt that failed before the runtime ran leaves nothing behind).
struct LoadsOfThisStart
{
    bool anAssemblyDiffersFromItsImage = false;
};
LoadsOfThisStart gLoadsOfThisStart;

bool IsImageBesideRefused(std::string const& assemblyPath, std::string const& assembly)
{
    std::string const image = assemblyPath + ".so", record = image + kAheadOfTimeDigestSuffix;
    std::string problem;
    // The image and its record are there as regular files of sane sizes, before anything opens them: the
    // runtime opens the image by name.
    OutsideFileStatus const imageKind = CheckOutsideFile(image, kImageFileLimit);
    if (imageKind == kOutsideFileMissing)
        return false;
    if (ReportOutsideFileKind(image, imageKind, kImageFileLimit, "its assembly is compiled as it runs") ||
        ReportOutsideFileKind(record, CheckOutsideFile(record, kRecordFileLimit), kRecordFileLimit,
                              "the image " + image + " is refused and its assembly compiled as it runs"))
        return true;
    if (gLoadsOfThisStart.anAssemblyDiffersFromItsImage)
        problem = "an assembly loaded before it differs from the one it was compiled against";
    else if (CheckAheadOfTimeImage(image, assembly, &problem))
        return false;
    else
        gLoadsOfThisStart.anAssemblyDiffersFromItsImage = problem == kAheadOfTimeAssemblyDiffers;
    WarningString("The ahead-of-time image " + image + " is refused (" + problem + "): its assembly is compiled as it runs");
    return true;
}

// [SECTION] Reading, checking and opening an assembly

static_assert(kAssemblyFileLimit <= 0x7FFFFFFF, "the runtime takes an image's size in 32 bits");

// An assembly file's bytes read as every outside file is and checked as an image before the runtime sees
// them (it trusts an image's metadata): damage is empty when they are sound (and when the file is
// missing, as read says).
struct CheckedAssemblyBytes
{
    OutsideFileStatus read = kOutsideFileMissing;
    std::string bytes;
    std::string damage;

    bool Sound() const { return read == kOutsideFileRead && damage.empty(); }
    // What the failure report says after the file's name.
    std::string Problem() const
    {
        return read != kOutsideFileRead ? OutsideFileProblem(read, kAssemblyFileLimit) : "is a damaged assembly (" + damage + ")";
    }
};

CheckedAssemblyBytes ReadCheckedAssembly(std::string const& path)
{
    CheckedAssemblyBytes checked;
    checked.read = ReadOutsideFile(&checked.bytes, path, kAssemblyFileLimit);
    if (checked.read == kOutsideFileRead &&
        !CheckAssemblyImage(reinterpret_cast<unsigned char const*>(checked.bytes.data()), checked.bytes.size(), &checked.damage) &&
        checked.damage.empty())
        checked.damage = "unreadable";
    return checked;
}

// The one report of an assembly that is there but cannot be opened: by name, after a console line when
// its bytes were read.
void ReportAssemblyNotOpened(std::string const& path, bool bytesRead, std::string const& problem)
{
    if (bytesRead)
        printf_console("Failed loading assembly %s\n", path.c_str());
    ReportDataFileFailure(path, problem);
}

// Opens an assembly from checked bytes that the process keeps: its image named imageName (the runtime
// looks for the ahead-of-time image beside that name), loaded as path with its checked debug symbols
// handed over first. Null when the runtime cannot open or load it, with which in problem.
MonoAssembly* OpenAssemblyFromBytes(std::string& bytes, std::string const& imageName, std::string const& path,
                                    char const** problem)
{
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image =
        mono_image_open_from_data_with_name(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, &status, 0, imageName.c_str());
    if (status != MONO_IMAGE_OK || image == nullptr)
    {
        *problem = "is not an assembly the runtime can open";
        return nullptr;
    }
    OpenCheckedDebugSymbols(image, path);
    MonoAssembly* assembly = mono_assembly_load_from_full(image, path.c_str(), &status, 0);
    // The assembly holds its own reference to the image.
    mono_image_close(image);
    if (assembly == nullptr || status != MONO_IMAGE_OK)
    {
        *problem = "is not an assembly the runtime can load";
        return nullptr;
    }
    return assembly;
}

// The data folder's base library as it was checked: the runtime's request for it at start-up is answered
// from these bytes, so it never opens the file again by name (what it read then need not be what was
// checked). The bytes and the assembly stay for the process.
struct CheckedBaseLibrary
{
    std::string bytes;
    std::string path;
    MonoAssembly* assembly = nullptr;
};
CheckedBaseLibrary* gCheckedBaseLibrary = nullptr;

MonoAssembly* OpenCheckedBaseLibrary(MonoAssemblyName* name, char**, void*)
{
    char const* requested = mono_assembly_name_get_name(name);
    if (gCheckedBaseLibrary == nullptr || requested == nullptr ||
        (std::strcmp(requested, "mscorlib") != 0 && std::strcmp(requested, "mscorlib.dll") != 0))
        return nullptr;
    CheckedBaseLibrary& library = *gCheckedBaseLibrary;
    char const* problem = nullptr;
    if (library.assembly == nullptr)
        library.assembly = OpenAssemblyFromBytes(library.bytes, library.path, library.path, &problem);
    return library.assembly;
}

// Looked up without a message; null when missing.
MonoMethod* OptionalStaticMethod(MonoManager const& manager, char const* className, char const* methodName)
{
    MonoClass* klass = manager.GetMonoClass(className, kEngineNameSpace);
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}
} // namespace

// [SECTION] The manager and the assemblies its build needs

bool IsPlainAssemblyFileName(std::string const& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
        return false;
    return true;
}

MonoManager::MonoManager(ObjectCreationMode mode)
    : Super(mode), m_CommonClasses(), m_HasCompileErrors(false), m_InstanceCreationCounter(0)
{
    m_AssemblyMask.resize(2, true);
    m_EditorAssemblyMask.resize(2, false);
    m_EditorAssemblyMask[1] = true;
    // Empty tables of its own; a manager that has loaded its assemblies keeps the process-wide ones
    MonoClass** const installedClasses = gClassIDToClass;
    MonoVTable** const installedVTables = gClassIDToVTable;
    int const installedSize = gClassIDTableSize;
    RebuildClassIDToMonoClass(nullptr, nullptr);
    if (installedClasses != nullptr)
    {
        gClassIDToClass = installedClasses;
        gClassIDToVTable = installedVTables;
        gClassIDTableSize = installedSize;
    }
}

MonoManager::~MonoManager()
{
    if (gClassIDToClass == (m_ClassIDToMonoClass.empty() ? nullptr : m_ClassIDToMonoClass.data()))
    {
        gClassIDToClass = nullptr;
        gClassIDToVTable = nullptr;
        gClassIDTableSize = 0;
    }
    RegisterLogPreprocessor(nullptr);
}

void MonoManager::ResizeAssemblyMasks(int count)
{
    m_AssemblyMask.resize(0, false);
    m_AssemblyMask.resize(count, false);
    m_EditorAssemblyMask.resize(0, false);
    m_EditorAssemblyMask.resize(count, false);
    m_AssemblyNames.clear();
    m_AssemblyIdentifiers.clear();
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetAssemblyName(0, gKreloEngineDLL.empty() ? kEngineAssemblyFileName : gKreloEngineDLL,
                    kEngineAssemblyIdentifier);
    LoadAllNecessaryAssemblies();
}

int MonoManager::LoadAllNecessaryAssemblies()
{
    // Without a runtime (a tool reading the data) nothing loads
    if (!IsMonoStarted())
        return kEngineAssemblyFailed;
    dynamic_bitset mask;
    mask.resize(m_AssemblyNames.size(), false);
    if (!m_AssemblyNames.empty())
        mask[0] = true;
    // A build that names script assemblies needs the engine's; one without scripts runs without it.
    bool namesScripts = !m_CustomDlls.empty();
    for (size_t i = 2; i < m_AssemblyNames.size(); i++)
        namesScripts = namesScripts || !m_AssemblyNames[i].empty();
    // One that is there but cannot be read is refused by name where it loads.
    if (namesScripts && CheckOutsideFile(GetAssemblyPath(0), kAssemblyFileLimit) == kOutsideFileMissing)
        ReportDataFileFailure(GetAssemblyPath(0), "is missing");
    for (size_t i = 2; i < m_AssemblyNames.size(); i++)
    {
        std::string const path = GetAssemblyPath(static_cast<int>(i));
        // A refused name stays requested so that its failure is reported.
        mask[i] = !IsPlainAssemblyFileName(path) || CheckOutsideFile(path, kAssemblyFileLimit) != kOutsideFileMissing;
        // A named assembly that is gone leaves its scripts without classes: the player cannot go on.
        if (!mask[i] && !path.empty())
            ReportDataFileFailure(path, "that the build names is missing");
    }
    return ReloadAssembly(mask);
}

// [SECTION] Loading assemblies

MonoAssembly* MonoManager::LoadAssemblyWrapper(std::string const& path)
{
    CheckedAssemblyBytes checked = ReadCheckedAssembly(path);
    // A missing one is reported where it was asked for (when the build needs it).
    if (checked.read == kOutsideFileMissing)
        return nullptr;
    if (!checked.Sound())
    {
        ReportAssemblyNotOpened(path, checked.read == kOutsideFileRead, checked.Problem());
        return nullptr;
    }
    return OpenCheckedAssembly(std::move(checked.bytes), path);
}

MonoAssembly* MonoManager::OpenCheckedAssembly(std::string&& bytes, std::string const& path)
{
    // Named after its file, so that the debug symbols beside it give traces their source positions. The
    // runtime maps the image named NAME.so: an assembly whose image is refused is named as a folder of
    // its file ("NAME/"), beneath which nothing can lie. The image reads the engine's copy of the bytes,
    // kept for the process: an image may outlive its domain.
    std::string const absolute = PathToAbsolutePath(path);
    std::string const name = IsImageBesideRefused(absolute, bytes) ? absolute + "/" : absolute;
    static std::list<std::string>* const keptImages = new std::list<std::string>;
    std::string& kept = keptImages->emplace_back(std::move(bytes));
    char const* problem = nullptr;
    MonoAssembly* assembly = OpenAssemblyFromBytes(kept, name, absolute, &problem);
    if (assembly == nullptr)
        ReportAssemblyNotOpened(path, true, problem);
    return assembly;
}

void MonoManager::LoadAssemblies(dynamic_bitset mask)
{
    // The script language's libraries first: the game's assemblies reference them
    LoadScriptLanguageLibraries();
    for (size_t i = 0; i < m_AssemblyNames.size(); i++)
    {
        // Each slot holds what the mask asks for, or nothing
        LoadAssemblyOfSlot(i, i < mask.size() && mask[i]);
        // The build's own script assemblies after the engine's (slot 1 is the editor's)
        if (i == 1 || (i == 0 && m_AssemblyNames.size() == 1))
            LoadCustomDlls();
    }
}

void MonoManager::LoadScriptLanguageLibraries()
{
    // From the data folder first; a missing one is not reported.
    std::vector<std::string> folders;
    std::string::size_type start = 0;
    while (start <= gAssemblyPaths.size())
    {
        std::string::size_type end = gAssemblyPaths.find(':', start);
        if (end == std::string::npos)
            end = gAssemblyPaths.size();
        folders.push_back(gAssemblyPaths.substr(start, end - start));
        start = end + 1;
    }
    if (folders.size() < 2 || HasDataFileFailure())
        return;
    std::string const boo = AppendPathName(folders[1], "Boo.Lang.dll");
    std::string const fallback = AppendPathName(folders[0], "Boo.Lang.dll");
    bool const other = fallback != boo && CheckOutsideFile(fallback, kAssemblyFileLimit) != kOutsideFileMissing;
    if (!LoadLibrary(boo, !other) && other)
        LoadLibrary(fallback, true);
    LoadLibrary(AppendPathName(folders[1], "KreloScript.Lang.dll"), true);
}

bool MonoManager::LoadLibrary(std::string const& file, bool last)
{
    // Checked like every assembly, and the bytes checked are the bytes the runtime opens. A damaged copy
    // gives way to the other folder's (a warning); the last one asked for is refused by name.
    if (last)
        return LoadAssemblyWrapper(file) != nullptr;
    CheckedAssemblyBytes checked = ReadCheckedAssembly(file);
    if (checked.read == kOutsideFileMissing)
        return false;
    if (!checked.Sound())
    {
        std::string const why = checked.read != kOutsideFileRead ? "it " + OutsideFileProblem(checked.read, kAssemblyFileLimit)
                                                                 : checked.damage;
        WarningString("The library " + file + " is damaged (" + why + "): the other folder's copy is taken");
        return false;
    }
    return OpenCheckedAssembly(std::move(checked.bytes), file) != nullptr;
}

void MonoManager::LoadAssemblyOfSlot(size_t i, bool requested)
{
    if (requested && m_AssemblyImages.size() < i + 1)
        m_AssemblyImages.resize(i + 1, nullptr);
    if (i < m_AssemblyImages.size())
        m_AssemblyImages[i] = nullptr;
    // Index 0 is the engine's own path; names from the data must stay inside the data folder. Once a file
    // was refused nothing more loads: the runtime would open a refused assembly by name for the next one
    // that references it.
    std::string const path = GetAssemblyPath(static_cast<int>(i));
    if (!requested || !(i == 0 || IsPlainAssemblyFileName(path)) || HasDataFileFailure())
        return;
    MonoAssembly* assembly = LoadAssemblyWrapper(path);
    m_AssemblyImages[i] = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
}

void MonoManager::LoadCustomDlls()
{
    for (std::string const& dll : m_CustomDlls)
    {
        if (!IsPlainAssemblyFileName(dll))
        {
            DebugStringToFile("Loading script assembly \"" + dll + "\" failed!", 0, __FILE__, __LINE__, 0x44, nullptr,
                              GetInstanceID());
            continue;
        }
        if (!HasDataFileFailure())
            LoadAssemblyWrapper(dll);
    }
}

// [SECTION] Reloading: unbind, load, bind

int MonoManager::ReloadAssembly(dynamic_bitset const& mask)
{
    // Earlier messages of this manager
    RemoveErrorWithIdentifierFromConsole(GetInstanceID());
    if (!m_AssemblyImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");
    // Every behaviour and wrapper lets go of its managed object before the domain goes
    std::vector<int> const behaviours = ReleaseManagedInstances();
    DoUnloadDomain(mono_domain_get());
    if (mono_domain_get() == nullptr)
        return kEngineAssemblyFailed;
    // Load what the mask asks for and report what failed
    LoadAssemblies(mask);
    int result = ReportAssembliesNotLoaded(mask);
    mono_gc_collect(mono_gc_max_generation());
    // An assembly whose references do not resolve is refused, and nothing binds: the runtime would abort
    // where a method using one is compiled. What failed is said: the engine's assembly or a script one.
    int const unresolved = RefuseFirstUnresolvedAssembly();
    if (unresolved > 0)
        result = kScriptAssemblyFailed;
    // Without the engine assembly nothing binds
    if (unresolved >= 0 || m_AssemblyImages.empty() || m_AssemblyImages[0] == nullptr)
    {
        UnbindAssemblies();
        return unresolved > 0 ? result : kEngineAssemblyFailed;
    }
    // An engine assembly whose internal calls the player does not answer cannot bind its scripts
    std::string const unbound = FirstUnboundInternalCall(m_AssemblyImages[0]);
    if (!unbound.empty())
        ReportDataFileFailure(GetAssemblyPath(0), "does not bind to the player: its internal call " + unbound +
                                                      " is unknown");
    // Class tables, common classes, script assets, then the behaviours' instances
    BindAssemblies(behaviours);
    return result;
}

std::vector<int> MonoManager::ReleaseManagedInstances()
{
    std::vector<int> behaviours;
    Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &behaviours);
    for (int id : behaviours)
    {
        MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour*>(id);
        if (behaviour != nullptr)
            behaviour->ReleaseMonoInstance();
    }
    if (Object::ms_IDToPointer != nullptr)
    {
        std::vector<Object*> wrapped;
        for (auto const& entry : *Object::ms_IDToPointer)
        {
            if (entry.second != nullptr && entry.second->GetCachedMonoObject() != nullptr)
                wrapped.push_back(entry.second);
        }
        for (Object* object : wrapped)
            object->SetCachedMonoObject(nullptr);
    }
    return behaviours;
}

int MonoManager::ReportAssembliesNotLoaded(dynamic_bitset const& mask)
{
    int result = kLoaded;
    for (size_t i = 0; i < m_AssemblyNames.size(); i++)
    {
        if (i >= mask.size() || !mask[i])
            continue;
        if (i < m_AssemblyImages.size() && m_AssemblyImages[i] != nullptr)
            continue;
        DebugStringToFile("Loading script assembly \"" + GetAssemblyPath(static_cast<int>(i)) + "\" failed!", 0,
                          __FILE__, __LINE__, 0x44, nullptr, GetInstanceID());
        result = kScriptAssemblyFailed;
    }
    return result;
}

int MonoManager::RefuseFirstUnresolvedAssembly()
{
    for (size_t i = 0; i < m_AssemblyImages.size(); i++)
    {
        std::string const unresolved = m_AssemblyImages[i] != nullptr ? FirstUnresolvedReference(m_AssemblyImages[i]) : std::string();
        if (unresolved.empty())
            continue;
        ReportDataFileFailure(GetAssemblyPath(static_cast<int>(i)), "does not bind to the player: " + unresolved);
        m_AssemblyImages[i] = nullptr;
        return static_cast<int>(i);
    }
    return -1;
}

void MonoManager::UnbindAssemblies()
{
    for (MonoImage*& image : m_AssemblyImages)
        image = nullptr;
    RebuildClassIDToMonoClass(nullptr, nullptr);
    m_CommonClasses = CommonMonoClasses();
    SetupRefCountedLayout(nullptr);
}

void MonoManager::BindAssemblies(std::vector<int> const& behaviours)
{
    RebuildClassIDToMonoClass(m_AssemblyImages[0], m_AssemblyImages.size() > 1 ? m_AssemblyImages[1] : nullptr);
    RebuildCommonMonoClasses();
    std::vector<Object*> scripts;
    Object::FindObjectsOfType(ClassID(MonoScript), &scripts);
    for (Object* object : scripts)
    {
        MonoScript* script = static_cast<MonoScript*>(object);
        MonoClass* klass = GetMonoClassWithAssemblyIdentifier(script->GetScriptClassName(), script->GetNameSpace(),
                                                              script->GetAssemblyIdentifier());
        script->Rebuild(klass, mono_domain_get(), this);
    }
    for (int id : behaviours)
    {
        MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour*>(id);
        if (behaviour == nullptr)
            continue;
        behaviour->RebuildMonoInstance(nullptr);
        Krelo::GameObject* gameObject = behaviour->GetGameObjectPtr();
        if (gameObject != nullptr)
            gameObject->SetSupportedMessagesDirty();
    }
}

// [SECTION] Traces, class tables and common classes

std::string MonoManager::AssemblyPathOfTrace(std::string const& trace) const
{
    // Past the exception's own line, each frame "[(wrapper KIND) ]Namespace.Class[+Nested].Method (...)":
    // the first whose class a loaded assembly holds
    std::string::size_type start = trace.find('\n');
    while (start != std::string::npos)
    {
        std::string::size_type const end = trace.find('\n', start + 1);
        std::string frame = trace.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        start = end;
        if (frame.compare(0, 9, "(wrapper ") == 0 && frame.find(") ") != std::string::npos)
            frame = frame.substr(frame.find(") ") + 2);
        frame = frame.substr(0, frame.find('('));
        frame = frame.substr(0, frame.rfind('.') == std::string::npos ? 0 : frame.rfind('.'));
        frame = frame.substr(0, std::min(frame.find('+'), frame.find('/')));
        std::string::size_type const dot = frame.rfind('.');
        std::string const nameSpace = dot == std::string::npos ? std::string() : frame.substr(0, dot);
        std::string const name = dot == std::string::npos ? frame : frame.substr(dot + 1);
        for (size_t i = 0; i < m_AssemblyImages.size() && !name.empty(); i++)
            if (m_AssemblyImages[i] != nullptr && mono_class_from_name(m_AssemblyImages[i], nameSpace.c_str(), name.c_str()) != nullptr)
                return GetAssemblyPath(static_cast<int>(i));
    }
    return GetAssemblyPath(0);
}

void MonoManager::RebuildClassIDToMonoClass(MonoImage* engineImage, MonoImage*)
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID(Object), &classIDs, false);
    int largest = 0;
    for (int id : classIDs)
        largest = std::max(largest, id);

    m_ClassIDToMonoClass.assign(static_cast<size_t>(largest) + 1, nullptr);
    m_ClassIDToVTable.assign(static_cast<size_t>(largest) + 1, nullptr);
    gClassIDToClass = m_ClassIDToMonoClass.data();
    gClassIDToVTable = m_ClassIDToVTable.data();
    gClassIDTableSize = largest + 1;

    if (engineImage == nullptr)
        return;
    MonoClass* objectClass = mono_class_from_name(engineImage, kEngineNameSpace, "Object");
    if (objectClass == nullptr)
        return;
    SetupManagedWrapperLayout(objectClass);
    for (int id : classIDs)
    {
        // The class of the ID or of its nearest ancestor with a managed twin
        MonoClass* found = nullptr;
        for (int walk = id;; walk = Object::GetSuperCassID(walk))
        {
            std::string const& name = Object::ClassIDToString(walk);
            MonoClass* klass = name.empty() ? nullptr : mono_class_from_name(engineImage, kEngineNameSpace, name.c_str());
            if (klass != nullptr && (klass == objectClass || mono_class_is_subclass_of(klass, objectClass, false)))
            {
                found = klass;
                break;
            }
            if (walk == ClassID(Object))
                break;
        }
        if (found == nullptr)
            continue;
        m_ClassIDToMonoClass[id] = found;
        m_ClassIDToVTable[id] = mono_class_vtable(mono_domain_get(), found);
    }
}

void MonoManager::RebuildCommonMonoClasses()
{
    CommonMonoClasses& c = m_CommonClasses;
    c = CommonMonoClasses();
    c.monoBehaviour = ClassIDToMonoClass(ClassID(MonoBehaviour));
    c.component = GetBuiltinMonoClass("Component");
    c.scriptableObject = GetBuiltinMonoClass("ScriptableObject");
    c.vector2 = GetBuiltinMonoClass("Vector2");
    c.vector3 = GetBuiltinMonoClass("Vector3");
    c.vector4 = GetBuiltinMonoClass("Vector4");
    c.rect = GetBuiltinMonoClass("Rect");
    c.quaternion = GetBuiltinMonoClass("Quaternion");
    c.matrix4x4 = GetBuiltinMonoClass("Matrix4x4");
    c.resolution = GetBuiltinMonoClass("Resolution");
    c.particle = GetBuiltinMonoClass("Particle");
    c.color = GetBuiltinMonoClass("Color");
    c.raycastHit = GetBuiltinMonoClass("RaycastHit");
    c.animationState = GetBuiltinMonoClass("AnimationState");
    c.refCounted = GetBuiltinMonoClass("RefCounted");
    SetupRefCountedLayout(c.refCounted);
    c.collider = GetBuiltinMonoClass("Collider");
    c.camera = GetBuiltinMonoClass("Camera");
    c.renderTexture = GetBuiltinMonoClass("RenderTexture");
    c.layerMask = GetBuiltinMonoClass("LayerMask");
    c.systemEnum = mono_get_enum_class();
    c.iEnumerator = ClassFromCorlib("System.Collections", "IEnumerator");
    c.systemUInt16 = ClassFromCorlib("System", "UInt16");
    c.systemUInt32 = ClassFromCorlib("System", "UInt32");
    c.systemInt16 = ClassFromCorlib("System", "Int16");
    c.systemInt32 = ClassFromCorlib("System", "Int32");
    c.systemByte = ClassFromCorlib("System", "Byte");
    c.systemString = ClassFromCorlib("System", "String");
    c.systemSingle = ClassFromCorlib("System", "Single");
    c.systemDouble = ClassFromCorlib("System", "Double");
    c.waitForSeconds = GetBuiltinMonoClass("WaitForSeconds");
    c.waitForFixedUpdate = GetBuiltinMonoClass("WaitForFixedUpdate");
    c.waitForEndOfFrame = GetBuiltinMonoClass("WaitForEndOfFrame");
    c.www = GetBuiltinMonoClass("WWW");
    c.mesh = GetBuiltinMonoClass("Mesh");
    c.coroutine = GetBuiltinMonoClass("Coroutine");
    c.collision = GetBuiltinMonoClass("Collision");
    c.contactPoint = GetBuiltinMonoClass("ContactPoint");
    c.controllerColliderHit = GetBuiltinMonoClass("ControllerColliderHit");
    c.controllerControllerHit = GetBuiltinMonoClass("ControllerControllerHit");
    c.event = GetBuiltinMonoClass("Event");
    c.object = GetBuiltinMonoClass("Object");
    c.hideInInspector = GetBuiltinMonoClass("HideInInspector");
    c.serializePrivateVariables = GetBuiltinMonoClass("SerializePrivateVariables");
    c.rpc = GetBuiltinMonoClass("RPC");
    c.hostData = GetBuiltinMonoClass("HostData");
    c.bitStream = GetBuiltinMonoClass("BitStream");
    c.networkPlayer = GetBuiltinMonoClass("NetworkPlayer");
    c.guiStyle = GetBuiltinMonoClass("GUIStyle");
    c.networkViewID = GetBuiltinMonoClass("NetworkViewID");
    c.networkMessageInfo = GetBuiltinMonoClass("NetworkMessageInfo");
    c.animationCurve = GetBuiltinMonoClass("AnimationCurve");
    c.keyframe = GetBuiltinMonoClass("Keyframe");
    c.boneWeight = GetBuiltinMonoClass("BoneWeight");
    c.invokeMember = GetStaticMonoMethodRequire("SetupCoroutine", "InvokeMember");
    c.invokeStatic = GetStaticMonoMethodRequire("SetupCoroutine", "InvokeStatic");
    c.getRequiredComponents = GetStaticMonoMethodRequire("AttributeHelperEngine", "GetRequiredComponents");
    c.checkIsEditorScript = GetStaticMonoMethodRequire("AttributeHelperEngine", "CheckIsEditorScript");
    c.extractStackTrace = GetStaticMonoMethodRequire("StackTraceUtility", "ExtractStackTrace");
    c.extractStringFromException = GetStaticMonoMethodRequire("StackTraceUtility", "ExtractStringFromException");
    c.beginGUI = OptionalStaticMethod(*this, "GUIUtility", "BeginGUI");
    c.endGUI = OptionalStaticMethod(*this, "GUIUtility", "EndGUI");
    c.beginWindows = OptionalStaticMethod(*this, "GUI", "BeginWindows");
    c.endWindows = OptionalStaticMethod(*this, "GUI", "EndWindows");
    c.cullAllTerrains = OptionalStaticMethod(*this, "Terrain", "CullAllTerrains");
    c.cullAllTerrainsShadowCaster = OptionalStaticMethod(*this, "Terrain", "CullAllTerrainsShadowCaster");
    c.detailPrototype = GetBuiltinMonoClass("DetailPrototype");
    c.treePrototype = GetBuiltinMonoClass("TreePrototype");
    c.treeInstance = GetBuiltinMonoClass("TreeInstance");
    c.splatPrototype = GetBuiltinMonoClass("SplatPrototype");
    c.renderBeforeQueues = GetBuiltinMonoClass("RenderBeforeQueues");
    c.animationEvent = GetBuiltinMonoClass("AnimationEvent");

    // Value types cross by address: their managed layout must be the native one
    struct ValueTypeSize
    {
        MonoClass* klass;
        size_t size;
    };
    ValueTypeSize const valueTypes[] = {{c.vector2, sizeof(Vector2f)},       {c.vector3, sizeof(Vector3f)},
                                        {c.vector4, sizeof(Vector4f)},       {c.quaternion, sizeof(Quaternionf)},
                                        {c.rect, sizeof(Rectf)},             {c.color, sizeof(ColorRGBAf)},
                                        {c.matrix4x4, sizeof(Matrix4x4f)},   {c.keyframe, sizeof(KeyframeTpl<float>)}};
    for (ValueTypeSize const& type : valueTypes)
    {
        if (type.klass != nullptr && static_cast<size_t>(mono_class_value_size(type.klass, nullptr)) != type.size)
            ErrorString(Format("Mono Class %s has %d bytes but its native twin %d!", mono_class_get_name(type.klass),
                               mono_class_value_size(type.klass, nullptr), static_cast<int>(type.size)));
    }

    // Traces show the game's script files relative to the folder that holds them all (the data folder
    // when the debug files name none); looked up here: while the manager loads it is not in its slot yet
    std::string const sources = GameScriptSourceFolder();
    SetScriptSourceFolder(sources);
    MonoClass* traces = GetMonoClass("StackTraceUtility", kEngineNameSpace);
    void* arguments[] = {MonoStringNew(sources.empty() ? File::GetCurrentDirectory() : sources)};
    CallStaticMonoMethod(traces != nullptr ? mono_class_get_method_from_name(traces, "SetProjectFolder", -1) : nullptr,
                         arguments);
}

// [SECTION] Assemblies, classes and scripts looked up

std::string MonoManager::GameScriptSourceFolder() const
{
    // The first line of every method with debug information in the game's assemblies (index 2 on)
    std::vector<std::string> files;
    for (size_t i = 2; i < m_AssemblyImages.size(); i++)
    {
        MonoImage* image = m_AssemblyImages[i];
        MonoTableInfo const* methods = image != nullptr ? mono_image_get_table_info(image, MONO_TABLE_METHOD) : nullptr;
        int const rows = methods != nullptr ? mono_table_info_get_rows(methods) : 0;
        std::string file, previous;
        for (int row = 0; row < rows; row++)
        {
            int line = 0;
            MonoMethod* method = mono_get_method(image, kMethodDefToken | static_cast<UInt32>(row + 1), nullptr);
            if (MethodSourcePosition(method, file, line) && file != previous)
            {
                files.push_back(file);
                previous = file;
            }
        }
    }
    return CommonSourceFolder(files);
}

std::string MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyNames.size())
        return std::string();
    return m_AssemblyNames[index];
}

void MonoManager::SetAssemblyName(int index, std::string const& name, std::string const& identifier)
{
    if (index < 0)
        return;
    if (m_AssemblyNames.size() < static_cast<size_t>(index) + 1)
        m_AssemblyNames.resize(index + 1);
    if (m_AssemblyIdentifiers.size() < static_cast<size_t>(index) + 1)
        m_AssemblyIdentifiers.resize(index + 1);
    m_AssemblyNames[index] = name;
    m_AssemblyIdentifiers[index] = identifier;
}

int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); i++)
    {
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    }
    return -1;
}

int MonoManager::GetAssemblyIndexFromIdentifier(std::string const& identifier) const
{
    for (size_t i = 0; i < m_AssemblyIdentifiers.size(); i++)
    {
        if (m_AssemblyIdentifiers[i] == identifier)
            return static_cast<int>(i);
    }
    return -1;
}

MonoClass* MonoManager::GetMonoClassWithAssemblyIdentifier(std::string const& className, std::string const& nameSpace,
                                                           std::string const& identifier) const
{
    int index = GetAssemblyIndexFromIdentifier(identifier);
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size() || m_AssemblyImages[index] == nullptr)
        return nullptr;
    return mono_class_from_name(m_AssemblyImages[index], nameSpace.c_str(), className.c_str());
}

MonoClass* MonoManager::GetMonoClass(char const* className, char const* nameSpace) const
{
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        MonoClass* klass = mono_class_from_name(image, nameSpace, className);
        if (klass != nullptr)
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetBuiltinMonoClass(char const* className) const
{
    MonoImage* image = GetEngineImage();
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, kEngineNameSpace, className) : nullptr;
    if (klass == nullptr)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", className));
    return klass;
}

MonoMethod* MonoManager::GetStaticMonoMethodRequire(char const* className, char const* methodName) const
{
    MonoImage* image = GetEngineImage();
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, kEngineNameSpace, className) : nullptr;
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
        ErrorString(Format("Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!",
                           className, methodName));
    return method;
}

MonoObject* MonoManager::CreateInstance(char const* className, char const* nameSpace) const
{
    MonoClass* klass = GetMonoClass(className, nameSpace);
    return klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

MonoClass* MonoManager::ClassIDToMonoClass(int classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToMonoClass.size())
        return nullptr;
    return m_ClassIDToMonoClass[classID];
}

template <class Matches> MonoScript* MonoManager::FindRuntimeScriptMatching(Matches matches)
{
    // Entries whose asset is gone leave the set
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        MonoScript* script = *it;
        if (script == nullptr)
        {
            it = m_Scripts.erase(it);
            SetDirty();
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    // A loaded script asset that the set does not hold: a later scene's own (the set lists the first
    // scene's, which leave with it). Found once, it joins the set.
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(ClassID(MonoScript), &loaded);
    for (Object* object : loaded)
    {
        MonoScript* script = static_cast<MonoScript*>(object);
        if (matches(*script))
        {
            m_Scripts.insert(PPtr<MonoScript>(script));
            SetDirty();
            return script;
        }
    }
    return nullptr;
}

MonoScript* MonoManager::FindRuntimeScript(std::string const& className)
{
    return FindRuntimeScriptMatching([&](MonoScript const& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoManager::FindRuntimeScript(MonoClass* klass)
{
    return FindRuntimeScriptMatching([&](MonoScript const& script) { return klass != nullptr && script.GetClass() == klass; });
}

// [SECTION] Starting and ending the runtime

void MonoManager::SetRegisterInternalCalls(RegisterInternalCallsFunction* function)
{
    if (gRegisterInternalCalls == nullptr)
        gRegisterInternalCalls = new std::vector<RegisterInternalCallsFunction*>();
    gRegisterInternalCalls->push_back(function);
}

std::vector<MonoManager::RegisterInternalCallsFunction*> const* MonoManager::GetRegisteredInternalCalls()
{
    return gRegisterInternalCalls;
}

void SetMonoBindingsRegistration(MonoManager::RegisterInternalCallsFunction* const* functions, int count)
{
    gBindingsRegistration.assign(functions, functions + (count > 0 ? count : 0));
}

bool IsMonoStarted()
{
    return gRuntimeState == kStarted;
}

MonoDomain* GetMonoCreatedDomain()
{
    return gCreatedDomain;
}

bool InitializeMonoFromMain(char const* monoPath, char const* dataPath, int, char const**)
{
    // The runtime starts once per process
    if (gRuntimeState != kNotStarted || monoPath == nullptr || dataPath == nullptr)
        return false;

    // The Boehm collector needs preemptive suspension; the configuration must be read before start-up
    setenv("MONO_THREADS_SUSPEND", "preemptive", 0);
    mono_config_parse(nullptr);

    // The base library in the data folder is asked for by the runtime itself at start-up: a damaged one is
    // refused by name before, a sound one is given from the bytes checked.
    std::string const corlib = AppendPathName(dataPath, "mscorlib.dll");
    gLoadsOfThisStart = LoadsOfThisStart();
    bool const failedBefore = HasDataFileFailure();
    CheckedAssemblyBytes checkedCorlib = ReadCheckedAssembly(corlib);
    OutsideFileStatus const corlibRead = checkedCorlib.read;
    std::string& corlibBytes = checkedCorlib.bytes;
    // One that is no regular file is not used: the runtime's own serves, as for a refused image below.
    bool const corlibUnused =
        ReportOutsideFileKind(corlib, corlibRead, kAssemblyFileLimit, "the runtime's own base library is used");
    if (corlibRead == kOutsideFileTooLarge)
        return false;
    if (corlibRead == kOutsideFileUnreadable || (corlibRead == kOutsideFileRead && !checkedCorlib.Sound()))
    {
        ReportDataFileFailure(corlib, "is a damaged assembly (" + (checkedCorlib.damage.empty() ? std::string("unreadable")
                                                                                               : checkedCorlib.damage) + ")");
        return false;
    }

    // The runtime takes the data folder's base library with its image, by name: when the image is
    // refused, the runtime's own base library serves and the data folder is not searched.
    bool const corlibImageRefused =
        corlibUnused || (corlibRead == kOutsideFileRead && IsImageBesideRefused(PathToAbsolutePath(corlib), corlibBytes));
    if (!failedBefore && HasDataFileFailure())
        return false;
    if (!corlibBytes.empty() && !corlibImageRefused)
    {
        gCheckedBaseLibrary = new CheckedBaseLibrary{std::move(corlibBytes), PathToAbsolutePath(corlib)};
        mono_install_assembly_preload_hook(&OpenCheckedBaseLibrary, nullptr);
    }

    // The two assembly folders, the engine assembly and the domain loader
    gAssemblyPaths = std::string(monoPath) + ":" + dataPath;
    // The runtime searches the folders that exist (it warns of each missing one; start-up reports a
    // missing data folder itself)
    std::string searched;
    for (char const* folder : {monoPath, dataPath})
    {
        struct stat info;
        if (corlibImageRefused && CheckOutsideFile(AppendPathName(folder, "mscorlib.dll"), kAssemblyFileLimit) != kOutsideFileMissing)
            continue;
        if (stat(folder, &info) == 0 && S_ISDIR(info.st_mode) && (searched.empty() || searched != folder))
            searched += (searched.empty() ? "" : ":") + std::string(folder);
    }
    if (!searched.empty())
        mono_set_assemblies_path(searched.c_str());
    gKreloEngineDLL = AppendPathName(dataPath, kEngineAssemblyFileName);
    gMonoDomainLoadDLL = AppendPathName(monoPath, "KreloDomainLoad.exe");

    // Methods run the code of their assembly's ahead-of-time image (NAME.so beside the assembly; the
    // base library's too when the data folder holds mscorlib.dll, which the runtime then loads from
    // there); a method without one, or of an image the runtime refuses, is compiled on its first call.
    mono_jit_set_aot_mode(MONO_AOT_MODE_NORMAL);
    // Source positions in traces (the runtime's default optimisations stay), then the root domain
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    MonoDomain* domain = mono_jit_init_version(gMonoDomainLoadDLL.c_str(), "v4.0.30319");
    if (domain == nullptr)
        return false;
    gRuntimeState = kStarted;
    GetMainThreadQueue().SetMainThread();
    ReserveWeakHandles(kWeakHandlesReserved);
    // Engine messages that a script's call causes are placed at that script's line
    RegisterScriptCallerPlace(&ScriptCallerPosition);
    if (!UseInvariantCulture())
        ErrorString("The managed runtime keeps the machine's culture: the invariant culture could not be set");

    // The domain loader's internal call, then every binding group once, in the fixed order
    mono_add_internal_call("KreloEngine.KreloDomainLoad::RegisterDomainAndLoadAssemblies",
                           reinterpret_cast<void const*>(&RegisterDomainAndLoadAssemblies));
    for (MonoManager::RegisterInternalCallsFunction* registrar : gBindingsRegistration)
        registrar();

    // The domain loader records the domain the scripts run in; one that is there is checked as every
    // assembly is, and a damaged one is refused by name.
    OutsideFileStatus const loaderKind = CheckOutsideFile(gMonoDomainLoadDLL, kAssemblyFileLimit);
    if (ReportOutsideFileKind(gMonoDomainLoadDLL, loaderKind, kAssemblyFileLimit, "it is not used"))
        return loaderKind != kOutsideFileTooLarge;
    if (loaderKind != kOutsideFileMissing)
    {
        MonoAssembly* loader = MonoManager::LoadAssemblyWrapper(gMonoDomainLoadDLL);
        if (loader == nullptr)
        {
            ReportDataFileFailure(gMonoDomainLoadDLL, "cannot be read");
            return false;
        }
        char arg0[] = "KreloDomainLoad.exe";
        char* args[] = {arg0, nullptr};
        mono_jit_exec(domain, loader, 1, args);
    }
    return true;
}

void CleanupMono()
{
    delete gRegisterInternalCalls;
    gRegisterInternalCalls = nullptr;
    RegisterLogPreprocessor(nullptr);
    RegisterScriptCallerPlace(nullptr);
    if (gRuntimeState != kStarted)
        return;
    DoUnloadDomain(mono_domain_get());
    // What finalizers queued (download requests) is freed now, while the runtime still takes their
    // handles back.
    GetMainThreadQueue().RunPending();
    // Natives whose wrappers were never finalized (curves, animation events, pings).
    WrapperOwnedNatives::DeleteAllAtShutdown();
    MonoDomain* root = mono_get_root_domain();
    if (root != nullptr)
        mono_jit_cleanup(root);
    gRuntimeState = kStopped;
    gAssemblyPaths.clear();
}

DEFINE_MANAGER_ACCESSOR(GetMonoManager, MonoManager, ManagerContext::kMonoManager)

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

IMPLEMENT_CLASS(MonoManager)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)
