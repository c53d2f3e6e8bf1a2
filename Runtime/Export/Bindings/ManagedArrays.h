#pragma once

// Read access to the elements of a managed value-type array passed to a binding: a null array, or one
// whose element size is not the native element's, reads as empty.

#include <cstddef>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

template <class T> class ManagedArrayView
{
public:
    explicit ManagedArrayView(MonoArray* array) : m_Data(nullptr), m_Count(0)
    {
        const int count = mono_array_length_safe(array);
        if (count <= 0 ||
            size_t(mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)))) != sizeof(T))
            return;
        m_Count = size_t(count);
        m_Data = reinterpret_cast<const T*>(mono_array_addr_with_size(array, int(sizeof(T)), 0));
    }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Count; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Count; }

private:
    const T* m_Data;
    size_t m_Count;
};
