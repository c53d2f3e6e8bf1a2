#pragma once

// The global property sheet: a property sheet with fast slots for the colours and matrices that
// cameras and lights write every frame, and the two process-wide global sheet slots (0 shared,
// 1 the light being set up).

#include "External/glazewerk/Library/PropertySheet.h"

namespace Glazewerk
{

enum CommonMatrixProperty
{
    kObject2World = 0,
    kWorld2Object,
    kObject2Light0,
    kSpotlightProjectionMatrix0,
    kSpotlightProjectionMatrixB0,
    kCommonMatrixCount
};

enum CommonColorProperty
{
    // 0-19: rows of the five common matrices (4k to 4k+3 for matrix k).
    kObjectSpaceCameraPos = 20,
    kLightColor0,
    kLightHackedDiffuse0,
    kModelLightColor0,
    kSpecularLightColor0,
    kObjectSpaceLightPos0,
    kObjectCenterModelLightColor0,
    kPPLAmbient,
    kSceneAmbient,
    kMultiModelAmbient,
    kMultiAmbient,
    kModelAmbient,
    kAddFog,
    kMultiplyFog,
    kCommonColorCount
};

enum GlobalSheetIndex
{
    kGlobalSheetShared = 0,
    kGlobalSheetLight = 1,
    kGlobalSheetCount
};

extern FastPropertyName kCommonMatrixProps[kCommonMatrixCount];
extern FastPropertyName kCommonColorProps[kCommonColorCount];

class GlobalPropertySheet : public PropertySheet
{
public:
    GlobalPropertySheet();
    ~GlobalPropertySheet() override;
    GlobalPropertySheet(const GlobalPropertySheet&) = delete;

    void AddCommonColor(CommonColorProperty slot);
    void AddCommonMatrix(CommonMatrixProperty slot);
    // Setters do not search: only slots this sheet added may be set.
    void SetCommonColor(CommonColorProperty slot, const Vector3f& rgb);
    void SetCommonColor(CommonColorProperty slot, float r, float g, float b, float a);
    void SetCommonMatrix(CommonMatrixProperty slot, const Matrix4x4f& m);
    bool HasCommonColor(CommonColorProperty slot) const { return m_Colors && m_Colors[slot]; }
    bool HasCommonMatrix(CommonMatrixProperty slot) const { return m_MatrixSlots && m_MatrixSlots[slot]; }

private:
    Vector4f** m_Colors;
    Matrix4x4f** m_MatrixSlots;
};

GlobalPropertySheet* GetGlobalProperties(GlobalSheetIndex index);
// Installs without taking over the previous occupant.
void SetGlobalProperties(GlobalSheetIndex index, GlobalPropertySheet* sheet);

} // namespace Glazewerk
