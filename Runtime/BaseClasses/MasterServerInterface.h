#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The master-server interface of networking, kept in manager slot 16 with the other global managers.
// This build has no networking behind the script API: the manager holds no data and does nothing.
class MasterServerInterface : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)

    explicit MasterServerInterface(ObjectCreationMode mode);
    virtual ~MasterServerInterface() override;
};
