// Reference counting of objects shared with managed handles.

#include "Runtime/Utilities/RefCounted.h"

void RefCounted::Release()
{
    if (--m_RefCount <= 0)
        LastRelease();
    DeleteWhenUnreferenced();
}

void RefCounted::ReleaseManaged()
{
    m_ManagedRefCount--;
    DeleteWhenUnreferenced();
}

void RefCounted::DeleteWhenUnreferenced()
{
    if (m_RefCount <= 0 && m_ManagedRefCount <= 0)
        delete this;
}
