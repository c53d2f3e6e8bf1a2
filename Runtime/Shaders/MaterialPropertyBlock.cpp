// Property blocks: packing records and applying them to a material's runtime sheet.

#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstring>

#include "External/glazewerk/Library/PropertySheet.h"
#include "Runtime/Shaders/Material.h"

// Packs float, vector and matrix values into a fixed byte buffer and later replays them into a
// material's runtime sheet. The Add methods build a typed record and pass it to
// InternalAddProperty, which appends it at the used length. ApplyToMaterial walks the same bytes
// from the start. Both sides take record lengths from RecordSize, so a new type needs its size
// there as well as a branch in the walk.
int MaterialPropertyBlock::RecordSize(SInt32 type)
{
    switch (type)
    {
    case MaterialPropertyBase::kFloat: return int(sizeof(MaterialPropertyBase) + sizeof(float));
    case MaterialPropertyBase::kVector: return int(sizeof(MaterialPropertyBase) + 4 * sizeof(float));
    case MaterialPropertyBase::kMatrix: return int(sizeof(MaterialPropertyBase) + 16 * sizeof(float));
    default: return 0;
    }
}

bool MaterialPropertyBlock::InternalAddProperty(const MaterialPropertyBase* record, int size)
{
    // An unknown type has size 0, which no positive size can match, so it is refused here too.
    if (record == nullptr || size <= 0 || size != RecordSize(record->type))
        return false;
    // Subtracting from the capacity keeps the sum from overflowing. Two matrices of 72 bytes fill
    // the 144 exactly; a further float is refused.
    if (m_UsedLength < 0 || m_UsedLength > kBufferSize || size > kBufferSize - m_UsedLength)
        return false;
    std::memcpy(m_Buffer + m_UsedLength, record, size_t(size));
    m_UsedLength += size;
    return true;
}

namespace
{
// Header and values are all 4-byte members, so there is no padding and sizeof matches RecordSize:
// 12, 24 or 72 bytes.
template<int N>
struct Record
{
    MaterialPropertyBase header;
    float value[N];
};
} // namespace

bool MaterialPropertyBlock::AddFloat(SInt32 name, float value)
{
    Record<1> r = {{name, MaterialPropertyBase::kFloat}, {value}};
    return InternalAddProperty(&r.header, int(sizeof r));
}

bool MaterialPropertyBlock::AddVector(SInt32 name, const float* four)
{
    Record<4> r = {{name, MaterialPropertyBase::kVector}, {four[0], four[1], four[2], four[3]}};
    return InternalAddProperty(&r.header, int(sizeof r));
}

bool MaterialPropertyBlock::AddMatrix(SInt32 name, const Matrix4x4f& matrix)
{
    Record<16> r;
    r.header.name = name;
    r.header.type = MaterialPropertyBase::kMatrix;
    std::memcpy(r.value, matrix.GetPtr(), sizeof r.value);
    return InternalAddProperty(&r.header, int(sizeof r));
}

void MaterialPropertyBlock::ApplyToMaterial(Krelo::Material* material) const
{
    if (material == nullptr)
        return;
    Glazewerk::PropertySheet& sheet = material->GetProperties();
    // SetUsedLength stores any int, so the length is clamped to the buffer before it bounds the
    // reads.
    int used = m_UsedLength < 0 ? 0 : (m_UsedLength > kBufferSize ? kBufferSize : m_UsedLength);
    int offset = 0;
    while (offset + int(sizeof(MaterialPropertyBase)) <= used)
    {
        MaterialPropertyBase header;
        std::memcpy(&header, m_Buffer + offset, sizeof header);
        int size = RecordSize(header.type);
        // Without a known size the next record cannot be found, so the walk stops; records already
        // applied stay applied.
        if (size == 0 || size > used - offset)
            return;
        // Sized for the largest payload, a matrix: 72 - 8 = 64 bytes.
        float value[16];
        std::memcpy(value, m_Buffer + offset + sizeof header, size_t(size) - sizeof header);
        Glazewerk::FastPropertyName name;
        name.index = header.name;
        // A name that was never interned names nothing: the record is skipped.
        if (header.name < 0 || header.name >= Glazewerk::GetFastPropertyNameCount())
        {
            offset += size;
            continue;
        }
        if (header.type == MaterialPropertyBase::kFloat)
            sheet.SetFloat(name, value[0]);
        else if (header.type == MaterialPropertyBase::kVector)
            sheet.SetVector(name, value);
        else
        {
            // Only matrices reach this branch, as unknown types ended the walk above.
            Matrix4x4f matrix;
            std::memcpy(matrix.GetPtr(), value, sizeof value);
            sheet.SetMatrix(name, matrix);
        }
        offset += size;
    }
}
