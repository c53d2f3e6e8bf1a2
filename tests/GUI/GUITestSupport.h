#pragma once

// The GUI tests' fixture: the camera fixture (headless 320 x 480 device, render manager) plus a time
// manager for the frame count, and a small font whose glyph metrics the expectations are written in.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/UTF8.h"
#include "tests/Render/CameraTestSupport.h"

#include <deque>
#include <string>
#include <vector>

class GUITest : public CameraTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // 'a' is an 8 x 10 quad one pixel right of the pen, advancing 10; 'b' advances 6; a space advances 4;
    // lines 12 apart; an 8 x 8 white texture.
    Font* MakeFont();
    // A UTF-16 copy of text that lives as long as the fixture.
    UTF16String Text(std::string const& text);
    void NextFrame() { m_Time->Update(); }

    TimeManager* m_Time = nullptr;
    std::deque<std::vector<UInt16>> m_Texts;
};
