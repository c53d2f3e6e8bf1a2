#pragma once

// The transfer kind that builds a class's type tree: one node per transferred field; moves no data.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

class ProxyTransfer
{
public:
    // Fills tree; objectBase and objectSize bound the field offsets recorded (objectBase may be null).
    ProxyTransfer(TypeTree& tree, int flags, void* objectBase, int objectSize);

    int GetTransferFlags() const { return m_Flags; }
    static constexpr bool ReadsData() { return false; }
    static constexpr bool WritesData() { return false; }
    bool IsSwapping() const { return false; }

    template<class T>
    void Transfer(T& data, char const* name, int metaFlags = 0)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(&data), reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferWithTypeString(T& data, char const* name, char const* typeName, int metaFlags = 0)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T&)
    {
        m_ActiveNode->m_ByteSize = sizeof(typename BasicTypeTraits<T>::StoredType);
    }

    template<class C>
    void TransferSTLStyleArray(C&, int metaFlags = 0)
    {
        typedef typename ContainerElement<C>::type Element;
        long count = 0;
        BeginArrayTransfer("Array", "Array", count, metaFlags);
        Element element{};
        Transfer(element, "data", 0);
        EndArrayTransfer();
    }

    template<class C>
    void TransferSTLStyleMap(C& data, int metaFlags = 0)
    {
        TransferSTLStyleArray(data, metaFlags);
    }

    void TransferTypeless(int* byteSize, int* position, char const* name, int metaFlags = 0);
    void TransferTypelessData(int, int, int, void*, int = 0) {}

    void BeginTransfer(char const* name, char const* typeName, char* address, int metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(char const* name, char const* typeName, long& count, int metaFlags);
    void EndArrayTransfer();

    void SetVersion(int version);
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool CompareVersion(int) const { return false; }
    void Align();
    // ORs flags into the node being built (value types mark their own node this way).
    void AddMetaFlag(int flags);

private:
    TypeTree& m_Root;
    TypeTree* m_ActiveNode;
    int m_Flags;
    char* m_ObjectBase;
    int m_ObjectSize;
    int m_NextIndex;
};

// The fewest bytes one element of type E takes in streamed data (at least 1): the bound the readers
// put on stored element counts. Computed once per type from E's layout.
template<class E>
int GetMinimumStreamedElementSize()
{
    if constexpr (BasicTypeTraits<E>::kIsBasic)
        return sizeof(typename BasicTypeTraits<E>::StoredType);
    else if constexpr (AllowTransferOptimization<E>::value)
        return sizeof(E);
    else
    {
        static int const size = [] {
            TypeTree tree;
            E element{};
            ProxyTransfer proxy(tree, 0, nullptr, 0);
            proxy.Transfer(element, "data", 0);
            int minimum = GetMinimumStreamedSize(tree);
            return minimum < 1 ? 1 : minimum;
        }();
        return size;
    }
}
