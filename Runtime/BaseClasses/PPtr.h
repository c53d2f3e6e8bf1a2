#pragma once

// Persistent pointers: references between engine objects that hold only the target's instance ID and
// resolve through the object registry, else by loading the object from its data file. Stored as the
// file-relative pair m_FileID, m_PathID ("SInt32" each) under the type string "PPtr<ClassName>".
//
// ImmediatePtr is the variant of the scene-graph links: one pointer-sized word that holds either the
// resolved object's address or the instance ID with bit 0 set (instance IDs are even).

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace pptr_detail
{
// "PPtr<" + the class's type name + ">", made once per class (thread-safe) and kept.
template<class T>
char const* TypeString()
{
    static std::string const text = std::string("PPtr<") + T::GetTypeString() + ">";
    return text.c_str();
}

// The stored words of a reference under every kind but the remapper; id is read or written.
template<class TransferFunction>
void TransferReferenceWords(SInt32& id, TransferFunction& transfer)
{
    bool fileRelative = (transfer.GetTransferFlags() & kReadWriteFromSerializedFile) != 0;
    if constexpr (TransferFunction::WritesData())
    {
        SInt32 fileID = id, pathID = 0;
        if (fileRelative)
            MemoryIDToFileIDWrapper(id, fileID, pathID);
        long storedFileID = fileID, storedPathID = pathID;
        transfer.Transfer(storedFileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(storedPathID, "m_PathID", kHideInEditorMask);
    }
    else if constexpr (TransferFunction::ReadsData())
    {
        if (fileRelative)
        {
            long fileID = 0, pathID = 0;
            transfer.Transfer(fileID, "m_FileID", 0);
            transfer.Transfer(pathID, "m_PathID", 0);
            SInt32 memoryID = 0;
            FileIDToMemoryIDWrapper(static_cast<SInt32>(fileID), static_cast<SInt32>(pathID), memoryID);
            id = memoryID;
        }
        else
        {
            long fileID = id, pathID = 0;
            transfer.Transfer(fileID, "m_FileID", 0);
            transfer.Transfer(pathID, "m_PathID", 0);
            id = static_cast<SInt32>(fileID);
        }
    }
    else
    {
        long fileID = 0, pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    }
}

inline Object* Resolve(SInt32 id)
{
    if (id == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(id))
        return object;
    return ReadObjectFromPersistentManager(id);
}
} // namespace pptr_detail

template<class T>
class PPtr
{
public:
    static constexpr bool kIsPersistentReference = true;

    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(T const* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    SInt32 GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(SInt32 instanceID) { m_InstanceID = instanceID; }

    // The registry's object, else the object loaded from its data file; null when there is none or
    // when it is not of class T (data names any class under any ID).
    operator T*() const
    {
        Object* object = pptr_detail::Resolve(m_InstanceID);
        if constexpr (!std::is_same<T, Object>::value)
        {
            if (object != nullptr && !object->IsDerivedFrom(T::GetClassIDStatic()))
                return nullptr;
        }
        return static_cast<T*>(object);
    }
    T* operator->() const { return *this; }
    T& operator*() const { return *static_cast<T*>(*this); }

    friend bool operator==(PPtr const& lhs, PPtr const& rhs) { return lhs.m_InstanceID == rhs.m_InstanceID; }
    friend bool operator!=(PPtr const& lhs, PPtr const& rhs) { return lhs.m_InstanceID != rhs.m_InstanceID; }
    friend bool operator<(PPtr const& lhs, PPtr const& rhs) { return lhs.m_InstanceID < rhs.m_InstanceID; }

    static char const* GetTypeString() { return pptr_detail::TypeString<T>(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        pptr_detail::TransferReferenceWords(m_InstanceID, transfer);
    }

    void RemapInstanceID(RemapPPtrTransfer& transfer)
    {
        m_InstanceID = transfer.GetNewInstanceIDforOldInstanceID(m_InstanceID);
    }

private:
    SInt32 m_InstanceID;
};

template<class T>
class ImmediatePtr
{
public:
    static constexpr bool kIsPersistentReference = true;

    ImmediatePtr() : m_Target(0) {}
    ImmediatePtr(T* object) : m_Target(reinterpret_cast<uintptr_t>(object)) {}

    bool IsResolved() const { return (m_Target & 1) == 0; }
    bool IsUnresolved() const { return (m_Target & 1) != 0; }
    // The address the word holds; only meaningful while it is resolved.
    T* GetResolvedPointer() const { return reinterpret_cast<T*>(m_Target); }
    SInt32 GetInstanceID() const
    {
        if (m_Target & 1)
            return static_cast<SInt32>(static_cast<intptr_t>(m_Target & ~static_cast<uintptr_t>(1)));
        return m_Target != 0 ? reinterpret_cast<T*>(m_Target)->GetInstanceID() : 0;
    }
    // The word becomes the ID with bit 0 set (0 stays 0): unresolved until the next use.
    void SetInstanceID(SInt32 instanceID)
    {
        m_Target = instanceID == 0 ? 0 : static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1;
    }

    // Resolves an unresolved word and keeps the address found (null included).
    operator T*()
    {
        if (m_Target & 1)
            m_Target = reinterpret_cast<uintptr_t>(static_cast<T*>(PPtr<T>(GetInstanceID())));
        return reinterpret_cast<T*>(m_Target);
    }
    T* operator->() { return *this; }

    static char const* GetTypeString() { return pptr_detail::TypeString<T>(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SInt32 id = TransferFunction::WritesData() ? GetInstanceID() : 0;
        pptr_detail::TransferReferenceWords(id, transfer);
        if (TransferFunction::ReadsData())
            SetInstanceID(id);
    }

    void RemapInstanceID(RemapPPtrTransfer& transfer)
    {
        SetInstanceID(transfer.GetNewInstanceIDforOldInstanceID(GetInstanceID()));
    }

private:
    uintptr_t m_Target;
};

// The object of instanceID when it is of class T or derives from it, else null.
template<class T>
T dynamic_instanceID_cast(int instanceID);

template<class T>
T* dynamic_instanceID_cast_impl(int instanceID)
{
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(T::GetClassIDStatic()))
        return nullptr;
    return static_cast<T*>(object);
}

template<class T>
T dynamic_instanceID_cast(int instanceID)
{
    return dynamic_instanceID_cast_impl<typename std::remove_pointer<T>::type>(instanceID);
}
