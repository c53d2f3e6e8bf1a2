#pragma once

// The empty per-scene manager of slot 22: it stores nothing and does nothing.

#include "Runtime/BaseClasses/GameManager.h"

class PipelineManager : public LevelGameManager
{
public:
    REGISTER_DERIVED_CLASS(PipelineManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit PipelineManager(ObjectCreationMode mode);
    ~PipelineManager() override {}
};
