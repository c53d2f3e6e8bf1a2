#pragma once

// A small fixed buffer of property values (floats, vectors, matrices) that a caller applies on top of a
// material's runtime sheet just before drawing. Records are packed one after another: a header of name
// index and type, then the value.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Types.h"

namespace Krelo
{
class Material;
}

struct MaterialPropertyBase
{
    enum Type
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2
    };
    SInt32 name; // property name index
    SInt32 type;
};

class MaterialPropertyBlock
{
public:
    enum { kBufferSize = 144 };

    MaterialPropertyBlock() : m_UsedLength(0) {}

    // Appends a record of size bytes when it fits; false (nothing changed) otherwise, or when the size
    // is not the size of the record's type.
    bool InternalAddProperty(const MaterialPropertyBase* record, int size);
    bool AddFloat(SInt32 name, float value);
    bool AddVector(SInt32 name, const float* four);
    bool AddMatrix(SInt32 name, const Matrix4x4f& matrix);
    void Clear() { m_UsedLength = 0; }
    int GetUsedLength() const { return m_UsedLength; }

    // Writes the records into the material's runtime sheet in the order they were added; a record of
    // unknown type or one that runs past the used length ends the walk.
    void ApplyToMaterial(Krelo::Material* material) const;

    // Byte size of a record of the type, 0 for an unknown type.
    static int RecordSize(SInt32 type);

    // The raw buffer (tests write damaged records through it).
    UInt8* GetBuffer() { return m_Buffer; }
    void SetUsedLength(int length) { m_UsedLength = length; }

private:
    alignas(4) UInt8 m_Buffer[kBufferSize];
    SInt32 m_UsedLength;
};
