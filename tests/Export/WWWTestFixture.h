#pragma once

// The fixture of the download tests: downloads reach the loopback server without a proxy while a test
// runs, and the downloads it dropped are cleaned up after it.

#include "Runtime/Export/WWW.h"

#include <gtest/gtest.h>

class WWWTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetWWWSettings();
        WWWSettings settings = m_Saved;
        settings.noProxy = "*";
        SetWWWSettings(settings);
    }
    void TearDown() override
    {
        WWW::CleanupAbortedDownloads(true);
        SetWWWSettings(m_Saved);
    }
    WWWSettings m_Saved;
};
