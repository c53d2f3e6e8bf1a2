// Scans and parses the bytes as shader text; a shader that comes back must be usable.

#include "ShaderFuzzEntry.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/ShaderLexer.h"

// Runs one input through a separate scan and then a full parse, aborting on a broken result; text
// that merely fails to parse is accepted.
void FuzzShaderText(const uint8_t* data, size_t size)
{
    using namespace Glazewerk;
    InitGlazewerk();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScannedToken> tokens = ScanShaderText(text);
    // Even empty input must yield the end token; testing empty() first keeps back() defined.
    if (tokens.empty() || tokens.back().kind != "end of text")
        std::abort();
    std::unique_ptr<IntShader> shader(ParseShader(text));
    if (shader)
    {
        if (shader->GetSubShaderCount() == 0)
            std::abort();
        shader->PostLoad();
        std::unique_ptr<PropertySheet> sheet(shader->MakeProperties());
        shader->SetMaximumShaderLOD(100);
    }
    // Parse errors outlive the call, so without this they would pile up across inputs.
    ClearParseErrors();
}
