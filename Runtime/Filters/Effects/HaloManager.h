#pragma once

// The level's registry of halos (from halo components and lights): soft camera-facing discs added onto
// the image. Every camera draws all of them in one batch at render queue 3000.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class HaloManager : public LevelGameManager, public Renderable
{
public:
    REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    struct Halo
    {
        Vector3f position = Vector3f(0, 0, 0);
        ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
        float size = 1.0f;
        int handle = 0;
        UInt32 layers = 1;
    };

    // The most halos drawn per camera: 21 strip vertices each within 16-bit vertex addressing.
    enum { kMaxHalos = 3120, kVerticesPerHalo = 21, kRenderQueue = 3000 };

    explicit HaloManager(ObjectCreationMode mode);
    ~HaloManager() override;
    static void InitializeClass();
    static void CleanupClass();

    // A new record's handle: 1 for the first, else the last record's + 1.
    int AddHalo();
    // Unknown handles do nothing.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, UInt32 layers);
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    void RenderRenderable(int queueIndex, Shader* replacementShader, std::string const& replacementTag) override;

private:
    std::vector<Halo> m_Halos;
};
