#pragma once

// Shared by the tests of krelo_base. The test environment (BaseTestSupport.cpp) runs the object model's
// start-up once per process, in engine order: class registry, message identifiers, manager slots, default
// tags and layers, class initialisers, message handlers. Classes of the class table that no linked file
// registers are registered as stand-ins, so the registry holds the whole table.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectServices.h"

#include <string>
#include <vector>

struct ClassTableEntry
{
    int classID;
    char const* name;
    int baseClassID;
    bool isAbstract;
};

// The class table of the system, in ascending class ID.
std::vector<ClassTableEntry> const& GetClassTable();

// Registers a class of the table (bases first) as a stand-in unless it is registered already.
void EnsureTableClassRegistered(int classID);

// The test classes of each test file; the test environment registers them with the object model's classes
// before it builds the class registry.
void RegisterManagerTestClasses();
void RegisterMessageTestClasses();
void RegisterObjectTestClasses();
void RegisterSceneTestClasses();

// Everything logged while it exists.
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        int errorNum;
        int mode;
        Object const* context;
    };

    LogCapture();
    ~LogCapture();

    std::vector<Entry> Entries() const;
    // The number of entries whose message contains the text.
    int Count(std::string const& text) const;

private:
    size_t m_First;
};

// Stands in for the script host: handles are numbered from 100, the wrapper is a FakeWrapper.
struct FakeWrapper
{
    SInt32 instanceID;
    Object* cachedPtr;

    MonoObject* AsMonoObject() { return reinterpret_cast<MonoObject*>(this); }
};

class FakeWrapperHost : public ManagedWrapperHost
{
public:
    FakeWrapperHost();
    ~FakeWrapperHost() override;

    UInt32 NewPinnedHandle(MonoObject* wrapper) override;
    void FreeHandle(UInt32 handle) override;
    void ClearCachedNativePointer(MonoObject* wrapper) override;

    std::vector<UInt32> liveHandles;
    UInt32 nextHandle;
};

// Removes an identifier made by a test from the registration list when it goes out of scope.
class ScopedTestMessage
{
public:
    ScopedTestMessage(char const* name, MessageIdentifier::Options options, char const* parameterType = nullptr);
    ~ScopedTestMessage();
    MessageIdentifier& Get() { return *m_Identifier; }

private:
    MessageIdentifier* m_Identifier;
};

// Calls recorded by the test classes' register, initialise and clean-up functions ("register 15", ...).
std::vector<std::string>& ClassCallbackLog();

// C++ base of test classes that stand for a class of the table: registering it registers table class ID
// (and its bases) as stand-ins when no real class did.
template <int ID> class TableBase : public EditorExtension
{
public:
    static int GetClassIDStatic() { return ID; }
    static void RegisterClass() { EnsureTableClassRegistered(ID); }
    explicit TableBase(ObjectCreationMode mode) : EditorExtension(mode) {}
};
