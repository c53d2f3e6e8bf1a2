#pragma once

// The transfer kind that hands every object reference of an object to a functor and stores the
// instance ID it returns. Reads and writes no bytes. The meta flags in force for a field are its
// own OR those of every enclosing field.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

#include <deque>

class GenerateIDFunctor
{
public:
    // The instance ID the reference is to hold from now on (returning oldInstanceID keeps it).
    virtual SInt32 GenerateInstanceID(SInt32 oldInstanceID, int metaFlags) = 0;

protected:
    ~GenerateIDFunctor() {}
};

namespace serialize_detail
{
// References (PPtr, ImmediatePtr) take part in remapping through two members:
//     static constexpr bool kIsPersistentReference = true;
//     void RemapInstanceID(RemapPPtrTransfer& transfer);
template<class T, class = void> struct IsPersistentReference : std::false_type {};
template<class T>
struct IsPersistentReference<T, std::void_t<decltype(T::kIsPersistentReference)>>
    : std::integral_constant<bool, T::kIsPersistentReference> {};
} // namespace serialize_detail

class RemapPPtrTransfer
{
public:
    explicit RemapPPtrTransfer(int flags);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    int GetTransferFlags() const { return m_Flags; }
    static constexpr bool ReadsData() { return false; }
    static constexpr bool WritesData() { return false; }
    bool IsSwapping() const { return false; }

    void PushMetaFlag(int flag);
    void PopMetaFlag();
    int GetMetaFlags() const { return m_CachedMetaFlags; }
    size_t GetMetaFlagDepth() const { return m_MetaFlags.size(); }

    // The ID a reference is to hold: the functor's answer under the flags in force.
    SInt32 GetNewInstanceIDforOldInstanceID(SInt32 oldInstanceID)
    {
        return m_GenerateIDFunctor->GenerateInstanceID(oldInstanceID, m_CachedMetaFlags);
    }

    template<class T>
    void Transfer(T& data, char const* = nullptr, int metaFlags = 0)
    {
        if constexpr (!TransferMayHoldReferences<T>::value)
            return;
        else
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            if constexpr (serialize_detail::IsPersistentReference<T>::value)
                data.RemapInstanceID(*this);
            else
                SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }

    template<class T>
    void TransferWithTypeString(T& data, char const* name, char const*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&) {}

    template<class C>
    void TransferSTLStyleArray(C& data, int = 0)
    {
        typedef typename ContainerElement<C>::type Element;
        if constexpr (TransferMayHoldReferences<Element>::value)
        {
            for (auto& element : data)
                Transfer(element, "data", 0);
        }
    }

    // Entries are copied out and offered to the functor; the container keeps them unchanged.
    template<class C>
    void TransferSTLStyleMap(C& data, int = 0)
    {
        typedef typename ContainerElement<C>::type Element;
        if constexpr (TransferMayHoldReferences<Element>::value)
        {
            for (auto const& entry : data)
            {
                Element element(entry);
                Transfer(element, "data", 0);
            }
        }
    }

    void TransferTypeless(int*, int*, char const*, int = 0) {}
    void TransferTypelessData(int, int, int, void*, int = 0) {}
    void Align() {}
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool CompareVersion(int) const { return false; }
    void AddMetaFlag(int) {}

private:
    GenerateIDFunctor* m_GenerateIDFunctor;
    std::deque<int> m_MetaFlags;
    int m_CachedMetaFlags;
    int m_Flags;
};
