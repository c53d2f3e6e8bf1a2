// Networking from scripts in a build without networking: every call answers with its inert value or
// does nothing, engine-object arguments are still checked, and no socket is ever opened.

#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MasterServerInterface.h"
#include "Runtime/BaseClasses/Object.h"

#include <dirent.h>
#include <unistd.h>

#include <set>
#include <string>

namespace
{
// The socket inodes among this process's open file descriptors.
std::set<std::string> OpenSockets()
{
    // Holds link targets, not descriptor numbers, so two descriptors of one socket count once, and
    // a socket closed and replaced by another still shows as a change.
    std::set<std::string> sockets;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return sockets;
    while (dirent* entry = readdir(folder))
    {
        // readlink writes no terminator; the zero fill and the byte held back keep target a valid
        // C string for the insert below.
        char target[256] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
        // rfind from position 0 is a prefix test: "socket:[4711]" is kept, "pipe:[12]" is not.
        // Entries that aren't links, such as "." and "..", give -1 and are skipped.
        if (length > 0 && std::string(target, size_t(length)).rfind("socket:", 0) == 0)
            sockets.insert(target);
    }
    closedir(folder);
    return sockets;
}
} // namespace

TEST_F(ScriptHostTest, NetworkingAnswersInertlyWithoutASocket)
{
    Krelo::GameObject* live = CreateGameObject("View", "Transform", nullptr);
    m_Objects.push_back(live);
    Krelo::GameObject* gone = CreateGameObject("Gone", "Transform", nullptr);
    // The managed object is made while the native one still lives, then outlives it, which gives
    // the probe a reference to a destroyed object. It stays out of m_Objects, as TearDown would
    // read its id through a dead pointer.
    MonoObject* dead = ObjectToMonoObjectImpl(gone);
    DestroyObject(gone);

    // Sockets already open at this point are allowed; only a difference after both probes fails
    // the test.
    const std::set<std::string> before = OpenSockets();
    EXPECT_EQ(Text(RunManaged("NetworkProbes", "Calls", {ObjectToMonoObjectImpl(live), dead})),
              "0 0 0 0 0 0 True NullReferenceException False False False False False 0 0 0 0 0 0 0 0 0 0 0 0 False "
              "dummy-system-address dummy-system-address 127.0.0.1 [] [] 0 False | "
              "True 0 0 0 False True NullReferenceException NullReferenceException NullReferenceException | "
              "127.0.0.1 0 0 False 0");
    EXPECT_EQ(Text(RunManaged("NetworkProbes", "Values", {})),
              "False [] 4 False True False False 7 7 0 False 0 127.0.0.1 127.0.0.1 0 0 0 0 [] | "
              "NullReferenceException NullReferenceException NullReferenceException NullReferenceException "
              "NullReferenceException NullReferenceException NullReferenceException NullReferenceException "
              "NullReferenceException NullReferenceException NullReferenceException unchanged | "
              "False -1 192.0.2.1 False -1 []");
    EXPECT_EQ(OpenSockets(), before);
}

TEST(MasterServerInterface, IsARegisteredGlobalManager)
{
    Object* made = Object::Produce(ClassID(MasterServerInterface));
    ASSERT_NE(made, nullptr);
    // The literal pins the number itself; comparing with ClassID would follow a changed id
    // unnoticed.
    EXPECT_EQ(made->GetClassID(), 155);
    EXPECT_TRUE(made->IsDerivedFrom(ClassID(GlobalGameManager)));
    EXPECT_EQ(Object::ClassIDToString(155), "MasterServerInterface");
    // A plain TEST has no fixture to clean up, so the object is destroyed here.
    DestroyObject(made);
}
