#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

// The engine's singletons live in the manager slots of the manager context (ManagerContext.h). A manager
// that is destroyed leaves every slot that held it.
class GameManager : public EditorExtension
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(GameManager, EditorExtension)

    explicit GameManager(ObjectCreationMode mode);
    virtual ~GameManager() override;
};

// Global managers: stored in the main data file (slots 0 to 16) and alive for the whole run.
class GlobalGameManager : public GameManager
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(GlobalGameManager, GameManager)

    explicit GlobalGameManager(ObjectCreationMode mode);
    virtual ~GlobalGameManager() override {}
    // The class name.
    virtual std::string const& GetName() const override { return GetClassName(); }
    // No fields of its own: the builder, the tolerant reader and the remapper see a bare "Base" node.
    DECLARE_OBJECT_SERIALIZE()
};

// Per-scene managers (slots 17 to 25), brought or made by each level.
class LevelGameManager : public GameManager
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(LevelGameManager, GameManager)

    explicit LevelGameManager(ObjectCreationMode mode);
    virtual ~LevelGameManager() override {}
    virtual std::string const& GetName() const override { return GetClassName(); }
    DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
