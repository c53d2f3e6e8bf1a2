#pragma once

// Global pieces of the shader runtime: the parse-error set with its marker, start-up and clean-up
// (global property sheet, base state, level-of-detail maximum), the current lightmap, the control
// flags and global texture look-up.

#include <set>
#include <string>

#include "External/glazewerk/Library/FastPropertyName.h"

namespace Glazewerk
{

class ShaderState;

struct ParseError
{
    ParseError(const std::string& m, int l, int k) : message(m), line(l), kind(k) {}
    bool operator<(const ParseError& o) const { return line != o.line ? line < o.line : message < o.message; }

    std::string message;
    int line; // -1: not tied to a line
    int kind; // 0 syntax and semantic errors, 6 no runnable subshader
};

enum { kParseErrorSyntax = 0, kParseErrorNoSubShaders = 6 };

typedef std::set<ParseError> ParseErrors;

// Records (once per line and message), logs "Glazewerk error: " + message and sets the marker flag.
void AddParseError(const std::string& message, int line, int kind);
void SetParseErrorMarker();
bool HasParseErrorsSinceMarker();
const ParseErrors& GetParseErrors();
void ClearParseErrors();

// Once; later calls do nothing until CleanupGlazewerk.
void InitGlazewerk();
void CleanupGlazewerk();

// The base state every parsed shader's states copy; a given state is copied without its bindings,
// null gives the default state.
void SetBaseState(const ShaderState* state);
const ShaderState& GetBaseState();

extern int g_GlobalMaximumShaderLOD;

void SetCurrentLightmap(const float* scaleOffset, SInt32 texture);
void ClearCurrentLightmap();
const float* GetCurrentLightmapST();
SInt32 GetCurrentLightmapTexture();

// Called before the next pass is applied (an off-screen or script pass finishing its work); the
// caller clears it after calling.
typedef void (*PassCleanupFunction)();
extern PassCleanupFunction g_CleanupFunction;
// Runs the pending clean-up function, if any, and clears it.
void RunPendingCleanup();

// Bit 0 lets passes apply fog, bit 1 the colour mask.
UInt32 GetControlFlags();

// The device texture that global sheet 0 holds under the name, or 0.
SInt32 FindGlobalTexture(FastPropertyName name);

} // namespace Glazewerk
