// kdata shader: parses a shader file with the engine's parser and lists its errors with their lines.

#include <memory>
#include <sstream>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "tools/kdata/Kdata.h"

namespace kdata
{

int CheckShaderFile(std::string const& path, std::ostream& out)
{
    std::vector<UInt8> bytes = ReadBinaryFile(path);
    Glazewerk::InitGlazewerk();
    Glazewerk::ClearParseErrors();
    std::unique_ptr<Glazewerk::IntShader> shader(ParseShaderText(std::string(bytes.begin(), bytes.end())));
    if (shader)
    {
        out << path << ": shader '" << shader->GetName() << "', " << shader->GetSubShaderCount() << " subshader"
            << (shader->GetSubShaderCount() == 1 ? "" : "s") << "\n";
        return 0;
    }
    for (Glazewerk::ParseError const& error : Glazewerk::GetParseErrors())
    {
        out << path;
        if (error.line >= 0)
            out << ":" << error.line;
        out << ": " << error.message << "\n";
    }
    return 1;
}

} // namespace kdata
