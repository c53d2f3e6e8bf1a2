// The animation manager's two lists and their walk.

#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/SubsystemHooks.h"

AnimationManager::AnimationManager(ObjectCreationMode mode) : GlobalGameManager(mode)
{
}

AnimationManager::~AnimationManager()
{
    m_Animations.clear();
    m_FixedAnimations.clear();
}

void AnimationManager::Update()
{
    // 1. The game time: the fixed-step clock's inside a fixed step, else the frame's.
    TimeManager* timeManager = GetTimeManager();
    double const time = timeManager != nullptr ? timeManager->GetCurTime() : 0.0;
    bool const fixed = timeManager != nullptr && timeManager->IsInsideFixedStep();

    // 2. A snapshot of the chosen list by instance ID: event handlers may disable, destroy or move
    //    any component, the one being advanced included.
    List& list = fixed ? m_FixedAnimations : m_Animations;
    m_Walk.clear();
    for (List::iterator i = list.begin(); i != list.end(); ++i)
        m_Walk.push_back(static_cast<ListNode<Animation*>&>(*i).GetData()->GetInstanceID());

    // 3. Each component still alive and still in that list.
    for (SInt32 id : m_Walk)
    {
        Animation* animation = dynamic_cast<Animation*>(Object::IDToPointer(id));
        if (animation == nullptr || !animation->GetManagerNode().IsInList())
            continue;
        if (IsWorldPlaying() && animation->GetAnimatePhysics() != fixed)
            continue;
        animation->UpdateAnimation(time);
    }
}

void UpdateAnimationManager()
{
    if (AnimationManager* manager = GetAnimationManager())
        manager->Update();
}

void InstallAnimationHooks()
{
    GetSubsystemHooks().animationUpdate = &UpdateAnimationManager;
}

IMPLEMENT_CLASS(AnimationManager)
DEFINE_MANAGER_ACCESSOR(GetAnimationManager, AnimationManager, ManagerContext::kAnimationManager)
