// Fast slots of the global sheet, the names behind them (interned at static initialisation, in
// table order) and the two global sheet slots.

#include "External/glazewerk/Library/GlobalPropertySheet.h"

#include "Runtime/Utilities/LogAssert.h"

namespace Glazewerk
{

namespace
{
// Gives frequently written globals a direct path into the sheet. AddCommonColor and
// AddCommonMatrix find or create the named entry and keep its address in a slot; the setters then
// write through that address without searching. The entries must therefore stay in place while a
// slot points at them. A matrix is stored twice, whole and as four row vectors, and
// SetCommonMatrix updates both.
const char* const kCommonMatrixNames[kCommonMatrixCount] = {
    "_Object2World", "_World2Object", "_Object2Light0", "_SpotlightProjectionMatrix0",
    "_SpotlightProjectionMatrixB0"};
// Follows CommonColorProperty: matrix k has its rows at 4k to 4k+3, so "_World2Object_2" is at 1 *
// 4 + 2 = 6, and the single colours start at 20.
const char* const kCommonColorNames[kCommonColorCount] = {
    "_Object2World_0", "_Object2World_1", "_Object2World_2", "_Object2World_3",
    "_World2Object_0", "_World2Object_1", "_World2Object_2", "_World2Object_3",
    "_Object2Light0_0", "_Object2Light0_1", "_Object2Light0_2", "_Object2Light0_3",
    "_SpotlightProjectionMatrix0_0", "_SpotlightProjectionMatrix0_1", "_SpotlightProjectionMatrix0_2",
    "_SpotlightProjectionMatrix0_3",
    "_SpotlightProjectionMatrixB0_0", "_SpotlightProjectionMatrixB0_1", "_SpotlightProjectionMatrixB0_2",
    "_SpotlightProjectionMatrixB0_3",
    "_ObjectSpaceCameraPos", "_LightColor0", "_LightHackedDiffuse0", "_ModelLightColor0", "_SpecularLightColor0",
    "_ObjectSpaceLightPos0", "_ObjectCenterModelLightColor0", "_PPLAmbient", "_SceneAmbient", "_MultiModelAmbient",
    "_MultiAmbient", "_ModelAmbient", "_AddFog", "_MultiplyFog"};

GlobalPropertySheet* g_GlobalProperties[kGlobalSheetCount] = {nullptr, nullptr};

struct CommonNamesInitializer
{
    CommonNamesInitializer()
    {
        for (int i = 0; i < kCommonMatrixCount; ++i)
            kCommonMatrixProps[i].Init(kCommonMatrixNames[i]);
        for (int i = 0; i < kCommonColorCount; ++i)
            kCommonColorProps[i].Init(kCommonColorNames[i]);
    }
};
} // namespace

FastPropertyName kCommonMatrixProps[kCommonMatrixCount];
FastPropertyName kCommonColorProps[kCommonColorCount];
// Must stay below the two arrays: objects in one source file are constructed in order, and
// constructing the names after interning would set their indices back to -1.
static CommonNamesInitializer s_CommonNamesInitializer;

GlobalPropertySheet::GlobalPropertySheet() : m_Colors(nullptr), m_MatrixSlots(nullptr) {}

GlobalPropertySheet::~GlobalPropertySheet()
{
    // Frees only the pointer arrays; the values belong to the sheet's maps.
    delete[] m_Colors;
    delete[] m_MatrixSlots;
}

void GlobalPropertySheet::AddCommonColor(CommonColorProperty slot)
{
    if (slot < 0 || slot >= kCommonColorCount)
        return;
    if (m_Colors == nullptr)
        m_Colors = new Vector4f*[kCommonColorCount]();
    // The empty parentheses above null the new array, which HasCommonColor relies on for slots not
    // yet added. An entry that already exists keeps its value.
    Vectors::iterator i = m_Vectors.find(kCommonColorProps[slot]);
    if (i == m_Vectors.end())
    {
        i = m_Vectors.insert(std::make_pair(kCommonColorProps[slot], Vector4f(1, 0, 0, 0))).first;
        // Only a new entry changes the layout; pointing a slot at an existing one does not.
        LayoutChanged();
    }
    m_Colors[slot] = &i->second;
}

void GlobalPropertySheet::AddCommonMatrix(CommonMatrixProperty slot)
{
    if (slot < 0 || slot >= kCommonMatrixCount)
        return;
    if (m_MatrixSlots == nullptr)
        m_MatrixSlots = new Matrix4x4f*[kCommonMatrixCount]();
    Matrices::iterator i = m_Matrices.find(kCommonMatrixProps[slot]);
    if (i == m_Matrices.end())
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        i = m_Matrices.insert(std::make_pair(kCommonMatrixProps[slot], identity)).first;
        LayoutChanged();
    }
    m_MatrixSlots[slot] = &i->second;
    // Adds the row slots too, so a matrix slot that is present implies the four colour slots
    // SetCommonMatrix writes.
    for (int k = 0; k < 4; ++k)
        AddCommonColor(CommonColorProperty(slot * 4 + k));
}

void GlobalPropertySheet::SetCommonColor(CommonColorProperty slot, const Vector3f& rgb)
{
    SetCommonColor(slot, rgb.x, rgb.y, rgb.z, 1.0f);
}

void GlobalPropertySheet::SetCommonColor(CommonColorProperty slot, float r, float g, float b, float a)
{
    AssertIf(!HasCommonColor(slot));
    // Tested again so that a slot never added is skipped, not written through null, if the
    // assertion lets execution continue.
    if (HasCommonColor(slot))
        *m_Colors[slot] = Vector4f(r, g, b, a);
}

void GlobalPropertySheet::SetCommonMatrix(CommonMatrixProperty slot, const Matrix4x4f& m)
{
    AssertIf(!HasCommonMatrix(slot));
    if (!HasCommonMatrix(slot))
        return;
    // Row k takes every fourth element from k on: for kWorld2Object and k = 2, colour slot 6 gets
    // m[2], m[6], m[10] and m[14].
    for (int k = 0; k < 4; ++k)
        SetCommonColor(CommonColorProperty(slot * 4 + k), m[k], m[4 + k], m[8 + k], m[12 + k]);
    *m_MatrixSlots[slot] = m;
}

GlobalPropertySheet* GetGlobalProperties(GlobalSheetIndex index)
{
    if (index < 0 || index >= kGlobalSheetCount)
        return nullptr;
    return g_GlobalProperties[index];
}

// Installing the sheet already there does nothing, which spares the remembered look-ups; an index
// out of range is ignored.
void SetGlobalProperties(GlobalSheetIndex index, GlobalPropertySheet* sheet)
{
    // Another sheet in the slot: remembered look-ups may end elsewhere now.
    if (index >= 0 && index < kGlobalSheetCount && g_GlobalProperties[index] != sheet)
    {
        g_GlobalProperties[index] = sheet;
        PropertySheet::LayoutChanged();
    }
}

} // namespace Glazewerk
