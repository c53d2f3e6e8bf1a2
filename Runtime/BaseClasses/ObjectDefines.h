#pragma once

// The registration pattern of every engine class.
//
// In the class body (header):
//
//     class TagManager : public GlobalGameManager
//     {
//     public:
//         REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)
//         TagManager(ObjectCreationMode mode);
//         ...
//     };
//
// REGISTER_DERIVED_ABSTRACT_CLASS is the same for abstract classes, whose factory makes nothing.
//
// In the class file (.cpp), at the namespace scope of the class:
//
//     IMPLEMENT_CLASS(TagManager)                 // no initialiser, no clean-up
//     IMPLEMENT_CLASS_INIT_ONLY(TagManager)       // static void InitializeClass();
//     IMPLEMENT_CLASS_HAS_INIT(TagManager)        // static void InitializeClass(); static void CleanupClass();
//
// IMPLEMENT_CLASS* defines the static RegisterClass (base class first) and RegisterClassCallbacks, which
// records the class's register, initialise and clean-up functions under its class ID. Nothing registers
// while static data is set up (the linker drops a static initialiser whose object file nothing names): each
// library's registration function (RegisterBaseClasses, RegisterRenderClasses, ...) calls RegisterClassCallbacks
// of every class it holds, and programs call the functions of the libraries they use before
// Object::InitializeAllClasses. The class name given to the macros is the name of the class table (ClassIDs.h),
// without namespace.
//
// Serialized classes also put DECLARE_OBJECT_SERIALIZE() in the class body, define their
// `template<class TransferFunction> void Transfer(TransferFunction&)` in the class file and add
// IMPLEMENT_OBJECT_SERIALIZE(Name) there after it (the class file then includes the transfer kinds).

#include <typeinfo>

#define KRELO_CLASS_COMMON(x, base)                                \
public:                                                            \
    typedef base Super;                                            \
    static int GetClassIDStatic() { return ClassID(x); }           \
    static char const* GetClassStringStatic() { return #x; }       \
    static char const* GetTypeString() { return #x; }              \
    static void RegisterClass();                                   \
    static void RegisterClassCallbacks();                          \
    virtual int GetClassID() const override { return ClassID(x); }

#define REGISTER_DERIVED_CLASS(x, base)                                             \
    KRELO_CLASS_COMMON(x, base)                                                     \
    static bool IsAbstract() { return false; }                                      \
    static Object* PRODUCE(ObjectCreationMode mode) { return new x(mode); }        \
public:

#define REGISTER_DERIVED_ABSTRACT_CLASS(x, base)                                    \
    KRELO_CLASS_COMMON(x, base)                                                     \
    static bool IsAbstract() { return true; }                                       \
    static Object* PRODUCE(ObjectCreationMode) { return nullptr; }                 \
public:

#define KRELO_IMPLEMENT_CLASS(x, initialize, cleanup)                                                       \
    void x::RegisterClass()                                                                                 \
    {                                                                                                       \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)                                    \
            Super::RegisterClass();                                                                         \
        Object::RegisterClass(ClassID(x), Super::GetClassIDStatic(), #x, typeid(x*).name(),                 \
                              static_cast<int>(sizeof(x)), &x::PRODUCE, x::IsAbstract());                  \
    }                                                                                                       \
    void x::RegisterClassCallbacks()                                                                        \
    {                                                                                                       \
        RegisterInitializeClassCallback(ClassID(x), &x::RegisterClass, initialize, cleanup);                \
    }

#define IMPLEMENT_CLASS(x) KRELO_IMPLEMENT_CLASS(x, nullptr, nullptr)
#define IMPLEMENT_CLASS_INIT_ONLY(x) KRELO_IMPLEMENT_CLASS(x, &x::InitializeClass, nullptr)
#define IMPLEMENT_CLASS_HAS_INIT(x) KRELO_IMPLEMENT_CLASS(x, &x::InitializeClass, &x::CleanupClass)

// The redirects of the transfer kinds to the class's one Transfer template. The byte-swapping writer
// keeps Object's empty entry.
#define DECLARE_OBJECT_SERIALIZE()                                                   \
public:                                                                              \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);     \
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer) override;          \
    virtual void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;         \
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override; \
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;   \
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;  \
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;      \
public:

// Streamed kinds call Transfer directly; the type-tree builder and the remapper see the object as the root
// field "Base"; the tolerant reader reads it under the class's type string.
#define IMPLEMENT_OBJECT_SERIALIZE(x)                                                                   \
    void x::VirtualRedirectTransfer(ProxyTransfer& transfer) { transfer.Transfer(*this, "Base", 0); }   \
    void x::VirtualRedirectTransfer(SafeBinaryRead& transfer)                                           \
    {                                                                                                   \
        transfer.TransferWithTypeString(*this, "Base", x::GetTypeString(), 0);                          \
    }                                                                                                   \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); }       \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) { Transfer(transfer); }         \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { Transfer(transfer); }        \
    void x::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { transfer.Transfer(*this, "Base", 0); }
