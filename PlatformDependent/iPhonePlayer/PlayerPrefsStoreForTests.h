#pragma once

// What only tests call of the preferences store: a call between a write's temporary file and its rename,
// to stop the process there.

#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"

#include <functional>
#include <utility>

struct PlayerPrefsStoreForTests
{
    // Called after the temporary file is written and synced, before it replaces the store file (on the
    // thread that writes).
    static void SetBeforeReplaceHook(PlayerPrefsStore& store, std::function<void()> hook)
    {
        store.m_BeforeReplace = std::move(hook);
    }
};
