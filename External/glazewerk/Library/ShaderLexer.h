#pragma once

// The shader text scanner's interface: one scanner per parse, with a bounded stack of suspended
// texts.

#include <cstddef>
#include <string>
#include <vector>

#include "External/glazewerk/Library/ShaderTokens.h"

namespace Glazewerk
{

class ShaderParseContext;

enum { kMaxIncludeDepth = 20 };

bool CreateShaderScanner(ShaderParseContext& context);
void DestroyShaderScanner(ShaderParseContext& context);
// Suspends the text being scanned (with its mode and line) and starts on this one at line 1; the
// mode is reset unless keepMode. Refused, with a console message, at the maximum depth.
bool SetupLexer(ShaderParseContext& context, const char* text, size_t length, bool keepMode);
// Resumes the suspended text, if any.
void TearDownLexer(ShaderParseContext& context);
// The next token of the text being scanned, its value stored (0 at the end).
int NextShaderToken(ShaderParseContext& context, ShaderTokenValue* value);

// One token as the scanner returns it (for checking texts and for tests).
struct ScannedToken
{
    std::string kind;  // the token's name: "IDENTIFIER", "'{'" ...
    std::string text;  // identifiers, strings and property references
    float number;      // numbers
    int value;         // value words
    int line;
};
// Scans the whole text; errors are recorded as parse errors.
std::vector<ScannedToken> ScanShaderText(const std::string& text);
const char* GetShaderTokenName(int token);

} // namespace Glazewerk
