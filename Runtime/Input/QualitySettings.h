#pragma once

// The graphics quality levels: six named levels from "Fastest" to "Fantastic" plus the web player's,
// and the level in force. The chosen level is kept across runs in the preferences under
// "KreloGraphicsQuality"; choosing a level applies its texture limits at once.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

class QualitySettings : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    enum
    {
        kFastest,
        kFast,
        kSimple,
        kGood,
        kBeautiful,
        kFantastic,
        kWebPlayer,
        kLevelCount,
        kSelectableLevelCount = kWebPlayer
    };

    struct QualitySetting
    {
        int pixelLightCount;
        int shadows;
        int shadowResolution;
        int shadowCascades;
        float shadowDistance;
        int blendWeights;
        int textureQuality;
        int anisotropicTextures;
        int antiAliasing;
        bool syncToVBL;
        bool softVegetation;

        DECLARE_SERIALIZE(QualitySetting)
    };

    // Where an applied level's texture limits go (the texture class installs them).
    struct TextureLimits
    {
        void (*setAnisoLimit)(int) = nullptr;
        void (*setMasterTextureLimit)(int) = nullptr;
    };
    static void SetTextureLimits(TextureLimits const& limits);

    explicit QualitySettings(ObjectCreationMode mode);
    ~QualitySettings() override {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    // The level from the preferences (the stored one when there is none), then applied.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps every level's values.
    void CheckConsistency() override;
    void Reset() override;

    int GetCurrentIndex() const { return m_EditorQuality; }
    // Clamped to 0..5; a change is stored in the preferences and applied.
    void SetCurrentIndex(int index);
    QualitySetting const& GetCurrent() const { return m_Levels[m_EditorQuality]; }
    QualitySetting const& GetLevel(int index) const { return m_Levels[index]; }
    void SetPixelLightCount(int count);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetSoftVegetation(bool soft);
    // Applies the current level (the argument is not used).
    void Apply(int unused);

    int m_DefaultStandaloneQuality;
    int m_DefaultWebPlayerQuality;
    int m_EditorQuality;
    QualitySetting m_Levels[kLevelCount];

private:
    QualitySetting& Current() { return m_Levels[m_EditorQuality]; }
};

QualitySettings* GetQualitySettings();

template<class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(pixelLightCount, "pixelLightCount", 2048);
    transfer.Transfer(shadows, "shadows", 2048);
    transfer.Transfer(shadowResolution, "shadowResolution", 2048);
    transfer.Transfer(shadowCascades, "shadowCascades", 2048);
    transfer.Transfer(shadowDistance, "shadowDistance", 2048);
    transfer.Transfer(blendWeights, "blendWeights", 2048);
    transfer.Transfer(textureQuality, "textureQuality", 2048);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", 2048);
    transfer.Transfer(antiAliasing, "antiAliasing", 2048);
    transfer.Transfer(softVegetation, "softVegetation", 2048);
    transfer.Transfer(syncToVBL, "syncToVBL", 2048);
    transfer.Align();
}
