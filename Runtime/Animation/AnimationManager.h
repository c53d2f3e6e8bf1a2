#pragma once

// The animation manager (manager slot 8): advances every registered animation component, those that
// animate physics in each fixed step and the others once per frame, with the current game time.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class AnimationManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(AnimationManager, GlobalGameManager)

    explicit AnimationManager(ObjectCreationMode mode);
    ~AnimationManager() override;

    // Advances the fixed-step list inside a fixed step, else the per-frame list.
    void Update();

    // Components link and unlink themselves.
    List& GetFrameList() { return m_Animations; }
    List& GetFixedList() { return m_FixedAnimations; }

private:
    List m_Animations;
    List m_FixedAnimations;
    // The walk's snapshot (kept between updates so that a steady frame allocates nothing).
    std::vector<SInt32> m_Walk;
};

// The player loop's animation step (in each fixed step and once per frame).
void UpdateAnimationManager();
// Installs the animation step into the player loop's hooks.
void InstallAnimationHooks();
