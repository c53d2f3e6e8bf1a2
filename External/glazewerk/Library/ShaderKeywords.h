#pragma once

// Shader keywords: up to 64 named flags; renderers switch them around drawing and programs pick the
// subprogram that matches best.

#include <string>

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{
namespace keywords
{

enum { kMaxKeywords = 64, kLastKeyword = 63 };

typedef UInt64 KeywordSet;

void Initialize();
// The index of the name, registering it; every name after the 63rd shares index 63.
int Create(const std::string& name);
void Enable(int index);
void Disable(int index);
KeywordSet GetCurrentKeywords();
bool IsEnabled(int index);
void Cleanup();

} // namespace keywords
} // namespace Glazewerk
