/*
 * Tests the object registry, the class registry, class set-up callbacks and object destruction by
 * driving their static entry points and comparing results with fixed class IDs and instance IDs.
 * Two small classes and a set of plain callbacks append to a shared log when they are entered,
 * initialized or cleaned up. RegisterObjectTestClasses has to run before the classes are
 * initialized, because one test reads the log as that start-up left it. Tests that would disturb
 * process-wide state, or that need an untouched ID counter, run their body in a death-test child
 * and report through its exit code. The rest own their objects through a smart pointer that
 * destroys them through the registry.
 */
#include "BaseTestSupport.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/TagManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace order
{
// Appends to the log shared with the tests, so the position of an entry shows when its callback
// ran relative to the others.
void Record(std::string const& what)
{
    ClassCallbackLog().push_back(what);
}

// ParticleEmitter (88) is the base of EllipsoidParticleEmitter (15): registering 15 must enter 88 first.
class ParticleEmitter : public TableBase<ClassID(Component)>
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(ParticleEmitter, TableBase<ClassID(Component)>)
    explicit ParticleEmitter(ObjectCreationMode mode) : TableBase<ClassID(Component)>(mode) {}
    static void InitializeClass() { Record("init 88"); }
    static void CleanupClass() { Record("cleanup 88"); }
};

class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    explicit EllipsoidParticleEmitter(ObjectCreationMode mode) : ParticleEmitter(mode) {}
    static void InitializeClass() { Record("init 15"); }
    static void CleanupClass() { Record("cleanup 15"); }
};

IMPLEMENT_CLASS_HAS_INIT(ParticleEmitter)
IMPLEMENT_CLASS_HAS_INIT(EllipsoidParticleEmitter)

// Class 12 registers through plain callbacks, so its register call can be seen too.
void RegisterParticleAnimator()
{
    // Logged before the class is entered, so the log can prove that registration came ahead of
    // "init 12".
    Record("register 12");
    EnsureTableClassRegistered(ClassID(ParticleAnimator));
}
void InitializeParticleAnimator() { Record("init 12"); }
void CleanupParticleAnimator() { Record("cleanup 12"); }
} // namespace order

// Hands over the callbacks in the order 88, 15, 12, which deliberately differs from class ID
// order. The log is expected to read 12, 15, 88 for initialization, so the order of these calls
// must not matter.
void RegisterObjectTestClasses()
{
    order::ParticleEmitter::RegisterClassCallbacks();
    order::EllipsoidParticleEmitter::RegisterClassCallbacks();
    RegisterInitializeClassCallback(ClassID(ParticleAnimator), &order::RegisterParticleAnimator,
                                    &order::InitializeParticleAnimator, &order::CleanupParticleAnimator);
}

namespace
{
// Ends an object through DestroyObject instead of a plain delete, so its ID stops resolving and an
// attached wrapper is cleared.
struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Object, ObjectDeleter> ObjectPtr;

// Passing 0 lets Produce pick a run-time ID, which is negative; another value is used as the
// object's ID. A refused request gives an empty pointer, and unique_ptr does not call its deleter
// for that. The caller owns the result.
ObjectPtr Make(int classID, int instanceID = 0)
{
    return ObjectPtr(Object::Produce(classID, instanceID));
}

// Statements of a death test report through the exit code; this prints what failed.
int Check(bool ok, char const* what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    // Returns 1 per failure so callers can add the results up. The sum becomes the child's exit
    // code, and ExitedWithCode(0) accepts just a sum of zero.
    return ok ? 0 : 1;
}
} // namespace

TEST(ObjectRegistry, RunTimeInstanceIDsStartAtMinusTwoAndAreNeverReused)
{
    // A fresh process, so no object was made before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The "threadsafe" style starts the test program again for the child instead of continuing
    // from a fork, so IDs used up by earlier tests do not count here. IDs go down in steps of two:
    // -2, -4, then -6, even though -2 has been freed by then.
    EXPECT_EXIT(
        {
            Object* first = Object::Produce(ClassID(EditorExtension));
            Object* second = Object::Produce(ClassID(EditorExtension));
            int failures = Check(first->GetInstanceID() == -2, "first ID is -2") +
                           Check(second->GetInstanceID() == -4, "second ID is -4");
            DestroyObject(first);
            Object* third = Object::Produce(ClassID(EditorExtension));
            failures += Check(third->GetInstanceID() == -6, "an ID freed by destruction is not reused") +
                        Check(Object::IDToPointer(-2) == nullptr, "destroyed object is gone") +
                        Check(Object::IDToPointer(-4) == second, "live object is found");
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ObjectRegistry, ProduceTakesThePregeneratedID)
{
    // The given ID is positive, while IDs made at run time are negative, so the two ranges cannot
    // be confused in the checks below.
    ObjectPtr texture = Make(ClassID(Texture2D), 6);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetInstanceID(), 6);
    EXPECT_EQ(texture->GetClassID(), ClassID(Texture2D));
    EXPECT_EQ(Object::IDToPointer(6), texture.get());

    // An abstract class makes nothing, and its ID is not handed to the next object.
    EXPECT_EQ(Object::Produce(ClassID(NamedObject), 8), nullptr);
    // Had the refused request left 8 pending, this object would have received it. A negative ID
    // shows that it got a run-time one.
    ObjectPtr next = Make(ClassID(EditorExtension));
    EXPECT_LT(next->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(8), nullptr);

    // 10 is a gap inside the class ID range, -1 lies below it, 158 equals ms_ClassIDCount and so
    // is the first value past the end, and 1000000 is far outside.
    for (int unknown : {10, -1, 158, 1000000})
        EXPECT_EQ(Object::Produce(unknown, 0), nullptr) << unknown;
    // Object is registered but its record has no factory, so it cannot be produced. ID 0 means "no
    // object" and resolves to null.
    EXPECT_EQ(Object::Produce(ClassID(Object), 0), nullptr);
    EXPECT_EQ(Object::IDToPointer(0), nullptr);
}

TEST(ObjectRegistry, ProduceRefusesAnInstanceIDThatIsInUse)
{
    // The holder of ID 20 is of another class than the one requested next: the clash is on the
    // instance ID alone, whatever the class.
    ObjectPtr first = Make(ClassID(EditorExtension), 20);
    LogCapture log;
    EXPECT_EQ(Object::Produce(ClassID(Texture2D), 20), nullptr);
    EXPECT_EQ(log.Count("instance ID 20 is already in use"), 1);
    EXPECT_EQ(Object::IDToPointer(20), first.get());
}

// Lookups go through a cache of recent answers: IDs 8192 apart share its slot, and whatever order objects
// come and go in, an ID resolves to the live object under it or to nothing.
TEST(ObjectRegistry, LookupsFollowObjectsThatShareACacheSlot)
{
    // b is 8232. After b has been looked up, the shared slot may hold b's answer, so a lookup of a
    // must compare the full ID and not just the slot.
    int const a = 40, b = 40 + 8192;
    ObjectPtr first = Make(ClassID(EditorExtension), a);
    EXPECT_EQ(Object::IDToPointer(a), first.get());
    ObjectPtr second = Make(ClassID(EditorExtension), b);
    EXPECT_EQ(Object::IDToPointer(b), second.get());
    // Asked twice on purpose: the first call has to get past b's answer, the second may be served
    // from what the first one left in the cache.
    EXPECT_EQ(Object::IDToPointer(a), first.get());
    EXPECT_EQ(Object::IDToPointer(a), first.get());

    // The last lookup was for this very object, so its answer may still be cached. Destruction has
    // to invalidate it, or the next line would return a dangling pointer.
    first.reset();
    EXPECT_EQ(Object::IDToPointer(a), nullptr);
    EXPECT_EQ(Object::IDToPointer(b), second.get());
    second.reset();
    EXPECT_EQ(Object::IDToPointer(b), nullptr);

    // A new object under a freed ID is the one found.
    ObjectPtr again = Make(ClassID(Texture2D), a);
    // Earlier lookups of a returned null after the first object went. A remembered miss must give
    // way once the ID is taken again.
    EXPECT_EQ(Object::IDToPointer(a), again.get());
    // An object refused for an ID in use never shadows the one that holds it.
    LogCapture log;
    EXPECT_EQ(Object::Produce(ClassID(Texture2D), a), nullptr);
    EXPECT_EQ(log.Count("instance ID 40 is already in use"), 1);
    EXPECT_EQ(Object::IDToPointer(a), again.get());
}

TEST(ObjectRegistry, LoadingThreadModeStaysOutOfTheRegistry)
{
    // In this mode the object carries its ID without being entered under it, so lookup by 30 finds
    // nothing. The smart pointer is then the one handle the test has on it.
    ObjectPtr loaded(Object::Produce(ClassID(Texture2D), 30, kObjectCreationFromLoadingThread));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 30);
    EXPECT_EQ(Object::IDToPointer(30), nullptr);
    // The creation mode does not get round the abstract check.
    EXPECT_EQ(Object::Produce(ClassID(NamedObject), 32, kObjectCreationFromLoadingThread), nullptr);
}

TEST(ObjectRegistry, FindObjectsByClass)
{
    // Taken before anything is made, so colliders left alive elsewhere do not upset the count. A
    // null list asks for the number alone.
    int collidersBefore = Object::FindObjectsOfType(ClassID(Collider), nullptr);
    ObjectPtr box = Make(ClassID(BoxCollider));
    ObjectPtr mesh = Make(ClassID(MeshCollider));
    ObjectPtr texture = Make(ClassID(Texture2D));

    std::vector<Object*> objects;
    // Searching by the abstract base finds both derived colliders; the texture, which is not a
    // collider, must stay out.
    EXPECT_EQ(Object::FindObjectsOfType(ClassID(Collider), &objects), collidersBefore + 2);
    EXPECT_NE(std::find(objects.begin(), objects.end(), box.get()), objects.end());
    EXPECT_NE(std::find(objects.begin(), objects.end(), mesh.get()), objects.end());
    EXPECT_EQ(std::find(objects.begin(), objects.end(), texture.get()), objects.end());

    std::vector<int> ids;
    // Unlike the collider count this one is absolute: it expects no other BoxCollider to be alive,
    // so an object leaked by another test would fail it.
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID(BoxCollider), &ids), 1);
    EXPECT_EQ(ids, std::vector<int>{box->GetInstanceID()});
    // IDs outside the class range, negative or too large, match nothing and are not an error.
    EXPECT_EQ(Object::FindAllDerivedObjects(-3, &ids), 0);
    EXPECT_EQ(Object::FindObjectsOfType(5000, nullptr), 0);
}

TEST(ObjectRegistry, ObjectFlagsAndBaseOperations)
{
    ObjectPtr object = Make(ClassID(EditorExtension));
    EXPECT_EQ(object->GetObjectFlags(), 0);
    EXPECT_EQ(object->GetTemporaryFlags(), 0);
    EXPECT_EQ(object->GetName(), "");
    EXPECT_EQ(object->GetClassName(), "EditorExtension");
    EXPECT_FALSE(static_cast<EditorExtension&>(*object).IsDataTemplate());

    object->SetHideFlags(0x1D); // only the low four bits are kept
    // 0x1D is binary 11101. Its low four bits, 1101, are 13, and they are stored in bits 4 to 7 of
    // the flags, which gives 0xD0.
    EXPECT_EQ(object->GetHideFlags(), 13);
    EXPECT_EQ(object->GetObjectFlags(), 0xD0);
    object->SetDirty();
    object->SetIsPersistent(true);
    // Marking the object dirty and persistent adds 0x0B in the low half, next to the hide flags:
    // 0xD0 + 0x0B = 0xDB.
    EXPECT_EQ(object->GetObjectFlags(), 0xDB);
    object->ClearPropertiesForCloning();
    // Preparing for cloning drops the hide flags in the upper half and leaves the lower half as it
    // was.
    EXPECT_EQ(object->GetObjectFlags(), 0x0B);
    object->SetIsPersistent(false);
    // Ending persistence removes bit 0x08 from 0x0B; the other two low bits stay set.
    EXPECT_EQ(object->GetObjectFlags(), 0x03);
}

TEST(ClassRegistry, EveryClassOfTheTableIsRegistered)
{
    // This is the exclusive upper bound of the class IDs, not the number of classes, since there
    // are gaps such as 10.
    EXPECT_EQ(Object::ms_ClassIDCount, 158);
    // Checks each row of the table against the live registry in both directions, ID to record and
    // name or type key back to ID. A class added to one side without the other shows up here.
    for (ClassTableEntry const& entry : GetClassTable())
    {
        SCOPED_TRACE(entry.name);
        Object::RTTI const* rtti = Object::ClassIDToRTTI(entry.classID);
        // A fatal check, because the lines below dereference the record.
        ASSERT_NE(rtti, nullptr);
        EXPECT_EQ(rtti->classID, entry.classID);
        EXPECT_EQ(rtti->className, entry.name);
        EXPECT_EQ(rtti->isAbstract, entry.isAbstract);
        // The table writes -1 for "no base", so a null base pointer is mapped to the same value
        // before comparing.
        EXPECT_EQ(rtti->base != nullptr ? rtti->base->classID : -1, entry.baseClassID);
        EXPECT_EQ(Object::StringToClassID(entry.name), entry.classID);
        EXPECT_EQ(Object::ClassIDToString(entry.classID), entry.name);
        EXPECT_EQ(Object::TypeIDToClassID(rtti->typeKey), entry.classID);
        // For the root, whose base is -1, the superclass query answers 0, the root itself. The
        // maximum turns -1 into 0 and leaves real base IDs alone.
        EXPECT_EQ(Object::GetSuperCassID(entry.classID), std::max(entry.baseClassID, 0));
        // Each class is itself, derives from its base and from Object.
        EXPECT_TRUE(Object::IsDerivedFromClassID(entry.classID, entry.classID));
        EXPECT_TRUE(Object::IsDerivedFromClassID(entry.classID, ClassID(Object)));
        if (entry.baseClassID >= 0)
        {
            EXPECT_TRUE(Object::IsDerivedFromClassID(entry.classID, entry.baseClassID));
            // The relation runs one way: a base does not derive from its child.
            EXPECT_FALSE(Object::IsDerivedFromClassID(entry.baseClassID, entry.classID));
        }
    }
}

TEST(ClassRegistry, LookupsOfUnknownClasses)
{
    EXPECT_EQ(Object::StringToClassID("Transform"), 4);
    // Names are matched case-sensitively, and an unknown name gives -1.
    EXPECT_EQ(Object::StringToClassID("transform"), -1);
    EXPECT_EQ(Object::StringToClassID(std::string("Nothing")), -1);
    // The cast selects the character pointer overload, which accepts null as an unknown name.
    EXPECT_EQ(Object::StringToClassID(static_cast<char const*>(nullptr)), -1);
    // Unknown IDs, whether a gap or negative, give an empty string and not a null pointer.
    EXPECT_EQ(Object::ClassIDToString(10), "");
    EXPECT_EQ(Object::ClassIDToString(-7), "");
    EXPECT_EQ(Object::ClassIDToRTTI(10), nullptr);
    EXPECT_EQ(Object::TypeIDToClassID("no such type"), -1);
    EXPECT_EQ(Object::TypeIDToClassID(nullptr), -1);
    EXPECT_EQ(Object::GetSuperCassID(4), 2);
    EXPECT_EQ(Object::GetSuperCassID(0), 0);
}

TEST(ClassRegistry, RecordsOfTheEngineClasses)
{
    Object::RTTI const* tagManager = Object::ClassIDToRTTI(ClassID(TagManager));
    ASSERT_NE(tagManager, nullptr);
    EXPECT_EQ(tagManager->size, static_cast<int>(sizeof(TagManager)));
    // The key is the type name of a pointer to the class, not of the class itself. Lookups by type
    // must use the same form or they will miss.
    EXPECT_STREQ(tagManager->typeKey, typeid(TagManager*).name());
    EXPECT_EQ(Object::TypeIDToClassID(typeid(EditorExtension*).name()), ClassID(EditorExtension));
    EXPECT_EQ(Object::TypeIDToClassID(typeid(Object*).name()), ClassID(Object));
    EXPECT_EQ(Object::ClassIDToRTTI(ClassID(Object))->factory, nullptr);
    EXPECT_EQ(Object::ClassIDToRTTI(ClassID(Object))->base, nullptr);

    // The class's own record, with its own factory (the GlobalGameManager base abstract).
    ObjectPtr manager = Make(ClassID(TagManager));
    ASSERT_NE(manager, nullptr);
    // The class ID alone would not prove which C++ type was built; the cast shows that the class's
    // own factory ran.
    EXPECT_NE(dynamic_cast<TagManager*>(manager.get()), nullptr);
    EXPECT_EQ(manager->GetName(), "TagManager");
    EXPECT_EQ(Object::Produce(ClassID(GlobalGameManager)), nullptr);
    EXPECT_EQ(Object::Produce(ClassID(GameManager)), nullptr);
    EXPECT_EQ(Object::Produce(ClassID(LevelGameManager)), nullptr);
}

TEST(ClassRegistry, DerivationAnswers)
{
    struct Case
    {
        int derived;
        int base;
        bool expected;
    };
    // Each row reads derived, base, expected answer. Besides direct and distant bases, the rows
    // cover a class against itself, reversed pairs, siblings (64 and 65), the gap at 10 and IDs
    // outside the range. An unregistered ID derives from nothing, not even from the root, so {10,
    // 0} is false.
    Case const cases[] = {
        {64, 56, true},   {64, 2, true},    {64, 18, true},  {64, 0, true},    {64, 64, true},
        {64, 65, false},  {56, 64, false},  {4, 2, true},    {2, 4, false},    {5, 6, true},
        {5, 9, true},     {5, 3, false},    {15, 88, true},  {15, 2, true},    {131, 133, true},
        {131, 8, true},   {131, 25, false}, {48, 49, true},  {48, 130, true},  {89, 28, true},
        {89, 27, true},   {7, 34, true},    {7, 3, true},    {7, 6, false},    {0, 0, true},
        {0, 18, false},   {18, 0, true},    {143, 56, true}, {143, 57, false}, {10, 0, false},
        {0, 10, false},   {-1, 0, false},   {0, -1, false},  {158, 0, false},  {64, 1000, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Object::IsDerivedFromClassID(c.derived, c.base), c.expected) << c.derived << " from " << c.base;

    ObjectPtr meshCollider = Make(ClassID(MeshCollider));
    EXPECT_TRUE(meshCollider->IsDerivedFrom(ClassID(Collider)));
    EXPECT_TRUE(meshCollider->IsDerivedFrom(ClassID(MeshCollider)));
    EXPECT_FALSE(meshCollider->IsDerivedFrom(ClassID(BoxCollider)));
    EXPECT_FALSE(meshCollider->IsDerivedFrom(100000));
}

TEST(ClassRegistry, FindAllDerivedClasses)
{
    std::vector<int> classes;
    Object::FindAllDerivedClasses(ClassID(Collider), &classes, true);
    // With true the abstract classes are skipped, so 56 itself is missing. With false, below, the
    // starting class heads the list. Both results are in ascending ID order.
    EXPECT_EQ(classes, (std::vector<int>{64, 65, 135, 136, 140, 143, 146}));
    classes.clear();
    Object::FindAllDerivedClasses(ClassID(Collider), &classes, false);
    EXPECT_EQ(classes, (std::vector<int>{56, 64, 65, 135, 136, 140, 143, 146}));
    classes.clear();
    Object::FindAllDerivedClasses(10, &classes, false);
    EXPECT_TRUE(classes.empty());
}

TEST(ClassRegistry, RegisterClassIsIdempotent)
{
    Object::RTTI const* before = Object::ClassIDToRTTI(ClassID(TagManager));
    // Every argument but the class ID conflicts with the existing record. The first registration
    // must win as a whole: same record address, name and base, and neither the rejected name nor
    // the rejected key may resolve afterwards.
    Object::RegisterClass(ClassID(TagManager), ClassID(EditorExtension), "SomethingElse", "other key", 1, nullptr,
                          true);
    TagManager::RegisterClass();
    Object::RTTI const* after = Object::ClassIDToRTTI(ClassID(TagManager));
    // The address is compared because records point to each other through their base field, so an
    // existing record has to stay where it is.
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->className, "TagManager");
    EXPECT_EQ(after->base->classID, ClassID(GlobalGameManager));
    EXPECT_EQ(Object::StringToClassID("SomethingElse"), -1);
    EXPECT_EQ(Object::TypeIDToClassID("other key"), -1);

    LogCapture log;
    // A negative class ID is logged and leaves no trace in the name lookup.
    Object::RegisterClass(-4, 0, "Negative", "negative key", 1, nullptr, true);
    EXPECT_EQ(Object::StringToClassID("Negative"), -1);
    EXPECT_EQ(log.Count("is negative"), 1);
}

TEST(ClassRegistry, CallbacksRunRegisterThenInitializeInClassIDOrder)
{
    // Reads what start-up logged in this process. Tests that clear the log do so in a child, so
    // running them first does no harm; a new test that clears it in the parent would break this
    // one.
    std::vector<std::string> const& log = ClassCallbackLog();
    std::vector<std::string>::const_iterator firstInit = std::find(log.begin(), log.end(), "init 12");
    ASSERT_NE(firstInit, log.end());
    // The search stops at the first initialization, so getting that position back means the
    // registration was not found ahead of it.
    EXPECT_NE(std::find(log.begin(), firstInit, "register 12"), firstInit);
    // Compares the whole rest of the log, so an extra or repeated callback after "init 12" fails
    // as well.
    EXPECT_EQ(std::vector<std::string>(firstInit, log.end()),
              (std::vector<std::string>{"init 12", "init 15", "init 88"}));
    // Base first: 88 was entered before 15 although 15's callback ran first.
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(EllipsoidParticleEmitter), ClassID(ParticleEmitter)));
    EXPECT_TRUE(Object::ClassIDToRTTI(ClassID(ParticleEmitter))->isAbstract);
    EXPECT_EQ(Object::ClassIDToRTTI(ClassID(EllipsoidParticleEmitter))->factory,
              &order::EllipsoidParticleEmitter::PRODUCE);
}

TEST(ClassRegistry, CleanupRunsInClassIDOrderAndFreesTheCallbacks)
{
    // Clean-up tears down the class set-up that the other tests rely on, so it happens in a child.
    // The second round, initialize then clean up, must log nothing, which shows that the callbacks
    // were dropped after their first use.
    EXPECT_EXIT(
        {
            ClassCallbackLog().clear();
            Object::CleanupAllClasses();
            int failures = Check(ClassCallbackLog() == std::vector<std::string>{"cleanup 12", "cleanup 15",
                                                                                  "cleanup 88"},
                                 "clean-ups in class ID order");
            ClassCallbackLog().clear();
            Object::CallInitializeClass();
            Object::CleanupAllClasses();
            failures += Check(ClassCallbackLog().empty(), "no callbacks after clean-up");
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace
{
// Two distinguishable callbacks, so the log tells which of two registrations for the same class ID
// survived.
void InitializeFirst() { ClassCallbackLog().push_back("first"); }
void InitializeSecond() { ClassCallbackLog().push_back("second"); }
} // namespace

TEST(ClassRegistry, DuplicateClassIDCallbacksAreReportedAndReplaced)
{
    // Runs in a child because it changes the callbacks of class 49 and initializes all classes
    // again. Occurrences are counted instead of comparing the whole log, since the callbacks of
    // classes 12, 15 and 88 write to it too.
    EXPECT_EXIT(
        {
            ClassCallbackLog().clear();
            LogCapture log;
            RegisterInitializeClassCallback(49, nullptr, &InitializeFirst, nullptr);
            RegisterInitializeClassCallback(49, nullptr, &InitializeSecond, nullptr);
            std::vector<LogCapture::Entry> entries = log.Entries();
            int failures = Check(entries.size() == 1, "one message");
            if (!entries.empty())
                failures += Check(entries[0].message == "ClassID: 49 is already registered. ClassID's have to be "
                                                        "unique" &&
                                      entries[0].mode == 0x8011 && entries[0].errorNum == 0,
                                  "duplicate message");
            Object::CallInitializeClass();
            std::vector<std::string> const& calls = ClassCallbackLog();
            failures += Check(std::count(calls.begin(), calls.end(), "second") == 1 &&
                                  std::count(calls.begin(), calls.end(), "first") == 0,
                              "the second set is kept");
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");

    LogCapture log;
    // A negative ID is reported with its own message, different from the duplicate one.
    RegisterInitializeClassCallback(-1, nullptr, &InitializeFirst, nullptr);
    EXPECT_EQ(log.Count("ClassID: -1 is out of range"), 1);
}

TEST(ObjectDestruction, ClearsTheWrapperAndFreesItsHandle)
{
    FakeWrapperHost host;
    // Held as a raw pointer because the test destroys it by hand. The ID is copied first, since
    // the object may not be touched after that.
    Object* object = Object::Produce(ClassID(EditorExtension));
    SInt32 id = object->GetInstanceID();
    FakeWrapper wrapper = {id, object};
    object->SetCachedMonoObject(wrapper.AsMonoObject());
    EXPECT_EQ(object->GetCachedMonoObject(), wrapper.AsMonoObject());
    // The fake host numbers its handles from 100, so the first attachment gets 100 and a second
    // one would get 101.
    EXPECT_EQ(object->GetMonoObjectHandle(), 100u);
    EXPECT_EQ(host.liveHandles, std::vector<UInt32>{100});

    DestroyObject(object);
    // The wrapper outlives its object: its pointer is cleared so that it cannot reach freed
    // memory, while its instance ID stays.
    EXPECT_EQ(wrapper.cachedPtr, nullptr);
    EXPECT_EQ(wrapper.instanceID, id);
    EXPECT_TRUE(host.liveHandles.empty());
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // Destroying null is allowed and does nothing.
    DestroyObject(nullptr);
}

TEST(ObjectDestruction, WrapperAttachAndDetach)
{
    FakeWrapperHost host;
    // Declared after the host, so it is destroyed first, while the host is still in place.
    ObjectPtr object = Make(ClassID(EditorExtension));
    FakeWrapper first = {object->GetInstanceID(), object.get()};
    FakeWrapper second = {object->GetInstanceID(), object.get()};

    object->SetCachedMonoObject(nullptr); // nothing attached: nothing happens
    EXPECT_TRUE(host.liveHandles.empty());

    object->SetCachedMonoObject(first.AsMonoObject());
    object->SetCachedMonoObject(first.AsMonoObject()); // the same wrapper again keeps its handle
    EXPECT_EQ(host.liveHandles, std::vector<UInt32>{100});
    EXPECT_EQ(first.cachedPtr, object.get());

    // Another wrapper replaces the first, which no longer points at the object.
    object->SetCachedMonoObject(second.AsMonoObject());
    EXPECT_EQ(first.cachedPtr, nullptr);
    // Handle 100 was released and 101 taken. If both were listed, replacing a wrapper would leak a
    // handle.
    EXPECT_EQ(host.liveHandles, std::vector<UInt32>{101});
    EXPECT_EQ(object->GetCachedMonoObject(), second.AsMonoObject());

    // With a wrapper attached, null detaches it: its pointer is cleared, its handle released and
    // the object's handle goes back to 0.
    object->SetCachedMonoObject(nullptr);
    EXPECT_EQ(second.cachedPtr, nullptr);
    EXPECT_EQ(object->GetMonoObjectHandle(), 0u);
    EXPECT_EQ(object->GetCachedMonoObject(), nullptr);
    EXPECT_TRUE(host.liveHandles.empty());
}

TEST(ObjectDestruction, WithoutAScriptHostNoWrapperIsAttached)
{
    ObjectPtr object = Make(ClassID(EditorExtension));
    FakeWrapper wrapper = {object->GetInstanceID(), object.get()};
    LogCapture log;
    // With no host to give out a handle, the attachment is refused with a message, and the object
    // stays as if it had no wrapper.
    object->SetCachedMonoObject(wrapper.AsMonoObject());
    EXPECT_EQ(object->GetCachedMonoObject(), nullptr);
    EXPECT_EQ(object->GetMonoObjectHandle(), 0u);
    EXPECT_EQ(log.Count("Could not attach a managed wrapper"), 1);
}

namespace
{
// Installs itself as the process-wide store on construction and removes itself on destruction, so
// its scope decides when a store is present. It knows a single stored object, ID 44, and records
// the calls it gets.
class FakeStore : public PersistentObjectStore
{
public:
    FakeStore() { SetPersistentObjectStore(this); }
    ~FakeStore() override { SetPersistentObjectStore(nullptr); }

    void MakeObjectUnpersistent(SInt32 instanceID, int mode) override
    {
        unpersisted.push_back(std::make_pair(instanceID, mode));
        // The object is still alive while its file forgets it.
        aliveWhenUnpersisted = Object::IDToPointer(instanceID) != nullptr;
    }
    Object* ReadObject(SInt32 instanceID) override
    {
        reads.push_back(instanceID);
        // Returns a borrowed pointer; the test keeps ownership of the object.
        return instanceID == 44 ? loaded : nullptr;
    }
    bool IsObjectAvailable(SInt32 instanceID) override { return instanceID == 44; }
    bool MemoryIDToFileID(SInt32 instanceID, SInt32& fileID, SInt32& pathID) override
    {
        fileID = 1;
        // A simple formula that makes the result traceable: ID 7 becomes file 1, path 70. The
        // reverse mapping below is a separate formula, not its inverse: file 2 and path 40 give
        // 42.
        pathID = instanceID * 10;
        return true;
    }
    bool FileIDToMemoryID(SInt32 fileID, SInt32 pathID, SInt32& instanceID) override
    {
        instanceID = fileID + pathID;
        return true;
    }

    std::vector<std::pair<SInt32, int>> unpersisted;
    bool aliveWhenUnpersisted = false;
    std::vector<SInt32> reads;
    Object* loaded = nullptr;
};
} // namespace

TEST(ObjectDestruction, GoesThroughThePersistentManager)
{
    {
        FakeStore store;
        Object* object = Object::Produce(ClassID(EditorExtension));
        SInt32 id = object->GetInstanceID();
        DestroyObject(object);
        // Destruction reports the object to the store exactly once, with mode 1.
        EXPECT_EQ(store.unpersisted, (std::vector<std::pair<SInt32, int>>{{id, 1}}));
        EXPECT_TRUE(store.aliveWhenUnpersisted);

        ObjectPtr live = Make(ClassID(EditorExtension));
        store.loaded = live.get();
        EXPECT_EQ(ReadObjectFromPersistentManager(0), nullptr);
        EXPECT_EQ(ReadObjectFromPersistentManager(44), live.get());
        // ID 0 was answered with null without asking the store, so 44 is the one read recorded.
        EXPECT_EQ(store.reads, std::vector<SInt32>{44});
        // The store denies this ID, so the answer must come from the live object itself. For 44 it
        // comes from the store, and 46 is known to neither.
        EXPECT_TRUE(IsObjectAvailable(live->GetInstanceID()));
        EXPECT_TRUE(IsObjectAvailable(44));
        EXPECT_FALSE(IsObjectAvailable(46));

        // Starting at -1 makes a result that was not written visible; the same trick is used after
        // the scope ends.
        SInt32 fileID = -1, pathID = -1, memoryID = -1;
        MemoryIDToFileIDWrapper(7, fileID, pathID);
        EXPECT_EQ(fileID, 1);
        EXPECT_EQ(pathID, 70);
        FileIDToMemoryIDWrapper(2, 40, memoryID);
        EXPECT_EQ(memoryID, 42);
        live.reset();
    }
    // Without a persistent manager nothing is loaded or mapped.
    EXPECT_EQ(ReadObjectFromPersistentManager(44), nullptr);
    EXPECT_FALSE(IsObjectAvailable(44));
    SInt32 fileID = -1, pathID = -1, memoryID = -1;
    MemoryIDToFileIDWrapper(7, fileID, pathID);
    FileIDToMemoryIDWrapper(2, 40, memoryID);
    // With no store the wrappers still write their outputs, as 0, so callers do not read stale
    // values.
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    EXPECT_EQ(memoryID, 0);
}

TEST(ObjectDestruction, ImmediateDestructionFlag)
{
    EXPECT_FALSE(GetDisableImmediateDestruction());
    SetDisableImmediateDestruction(true);
    EXPECT_TRUE(GetDisableImmediateDestruction());
    // The flag is process-wide, so it is put back to false for the tests that follow.
    SetDisableImmediateDestruction(false);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}
