#pragma once

// A kit material: the surface values of a MaterialDesc under a 16-bit index of its scene. Shapes refer to
// materials by index; the scene combines the two shapes' materials of each new contact point.

#include "Platform/PhysicsKit/KitTypes.h"

namespace kit
{
class Material
{
public:
    Material(int index, MaterialDesc const& desc) : m_Index(index), m_Desc(desc) {}

    int GetMaterialIndex() const { return m_Index; }
    void LoadFromDesc(MaterialDesc const& desc) { m_Desc = desc; }
    void SaveToDesc(MaterialDesc& desc) const { desc = m_Desc; }
    MaterialDesc const& GetDesc() const { return m_Desc; }

private:
    int m_Index;
    MaterialDesc m_Desc;
};
} // namespace kit
