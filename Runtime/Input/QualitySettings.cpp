/*
 * Keeps a table of graphics quality levels and the index of the active one, and pushes that
 * level's texture settings to the renderer through installed callbacks. The index comes from the
 * serialized data, is overridden by the player's saved preference in AwakeFromLoad, and changes
 * later through SetCurrentIndex, which saves it again. Every route to Apply clamps the index
 * before a level record is selected.
 */
#include "Runtime/Input/QualitySettings.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <algorithm>

namespace
{
char const kQualityKey[] = "KreloGraphicsQuality";
QualitySettings::TextureLimits gTextureLimits;

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

int ClampLevel(int index)
{
    return Clamp(index, 0, QualitySettings::kSelectableLevelCount - 1);
}
} // namespace

// Only stores the callbacks. Limits installed after a level was applied take effect at the next
// Apply.
void QualitySettings::SetTextureLimits(TextureLimits const& limits)
{
    gTextureLimits = limits;
}

// The level records are value-initialized here; the default table arrives only with Reset, or
// stored values with Transfer.
QualitySettings::QualitySettings(ObjectCreationMode mode)
    : Super(mode), m_DefaultStandaloneQuality(kGood), m_DefaultWebPlayerQuality(kGood), m_EditorQuality(kGood),
      m_Levels()
{
}

// Restores the table and indexes in memory only; the saved preference stays and the callbacks are
// not called.
void QualitySettings::Reset()
{
    Super::Reset();
    static QualitySetting const defaults[kLevelCount] = {
        {0, 0, 0, 1, 30.0f, 1, 1, 0, 0, false, false},   // Fastest
        {0, 0, 0, 1, 30.0f, 2, 0, 0, 0, false, false},   // Fast
        {1, 1, 0, 1, 30.0f, 2, 0, 1, 0, false, false},   // Simple
        {2, 2, 1, 2, 100.0f, 2, 0, 1, 0, false, true},   // Good
        {3, 2, 2, 2, 150.0f, 4, 0, 2, 2, false, true},   // Beautiful
        {4, 2, 2, 4, 300.0f, 4, 0, 2, 2, false, true},   // Fantastic
        {2, 1, 1, 1, 150.0f, 2, 0, 1, 2, false, true},   // WebPlayer
    };
    std::copy(defaults, defaults + kLevelCount, m_Levels);
    m_DefaultStandaloneQuality = m_DefaultWebPlayerQuality = m_EditorQuality = kGood;
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The index just loaded serves as the fallback when no preference is saved. Clamping covers a
    // preference that lies outside the selectable levels.
    m_EditorQuality = ClampLevel(PlayerPrefs::GetInt(kQualityKey, m_EditorQuality));
    Apply(-1);
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    for (QualitySetting& level : m_Levels)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = Clamp(level.shadows, 0, 2);
        level.shadowResolution = Clamp(level.shadowResolution, 0, 2);
        level.shadowCascades = Clamp(level.shadowCascades, 1, 4);
        level.blendWeights = Clamp(level.blendWeights, 1, 4);
        // After the clamp 3 is still possible; it is lowered to 2, so that only 1, 2 and 4 remain.
        if (level.blendWeights == 3)
            level.blendWeights = 2;
        level.textureQuality = Clamp(level.textureQuality, 0, 3);
        level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 3);
    }
    m_EditorQuality = ClampLevel(m_EditorQuality);
}

void QualitySettings::SetCurrentIndex(int index)
{
    // Clamping comes before the comparison, so a request for -5 while level 0 is active counts as
    // no change and writes no preference.
    index = ClampLevel(index);
    if (index == m_EditorQuality)
        return;
    m_EditorQuality = index;
    SetDirty();
    PlayerPrefs::SetInt(kQualityKey, index);
    Apply(-1);
}

// The argument is ignored; the active level is always used. Either callback may be null and is
// then skipped.
void QualitySettings::Apply(int)
{
    // A level index from a damaged file must not select outside the records.
    m_EditorQuality = ClampLevel(m_EditorQuality);
    QualitySetting const& level = GetCurrent();
    if (gTextureLimits.setAnisoLimit != nullptr)
        gTextureLimits.setAnisoLimit(level.anisotropicTextures);
    if (gTextureLimits.setMasterTextureLimit != nullptr)
        gTextureLimits.setMasterTextureLimit(level.textureQuality);
}

// Edits the record of the active level, so the change stays with that level when another is
// selected. Like the three setters below, it stores the value unclamped and skips Apply, which
// passes on only the anisotropic and texture settings.
void QualitySettings::SetPixelLightCount(int count)
{
    Current().pixelLightCount = count;
    SetDirty();
}

void QualitySettings::SetShadowCascades(int cascades)
{
    Current().shadowCascades = cascades;
    SetDirty();
}

void QualitySettings::SetShadowDistance(float distance)
{
    Current().shadowDistance = distance;
    SetDirty();
}

void QualitySettings::SetSoftVegetation(bool soft)
{
    Current().softVegetation = soft;
    SetDirty();
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality", 2048);
    transfer.Transfer(m_DefaultWebPlayerQuality, "m_DefaultWebPlayerQuality", 2048);
    transfer.Transfer(m_EditorQuality, "m_EditorQuality", 2048);
    // The names must stay in the order of the level indexes, since entry i labels record i in the
    // data.
    static char const* const names[kLevelCount] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "WebPlayer"};
    for (int i = 0; i < kLevelCount; i++)
        transfer.Transfer(m_Levels[i], names[i], i == kWebPlayer ? 2049 : 2048);
}

DEFINE_MANAGER_ACCESSOR(GetQualitySettings, QualitySettings, ManagerContext::kQualitySettings)

IMPLEMENT_CLASS_HAS_INIT(QualitySettings)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
