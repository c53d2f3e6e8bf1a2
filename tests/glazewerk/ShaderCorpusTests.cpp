// The corpus of shader texts: every form of the language is completed by at least one of them, and each one
// parses (or fails) as expected. The same texts seed the parser's fuzz target and its benchmark.

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/ShaderLexer.h"
#include "External/glazewerk/Library/ShaderTextParser.h"
#include "GlazewerkTestUtility.h"
#include "ShaderFuzzEntry.h"
#include "tests/Utilities/FuzzInputs.h"

using namespace Glazewerk;

namespace
{
std::string ReadCorpus(const char* name)
{
    std::ifstream in(std::string(KRELO_FIXTURES) + "/glazewerk/corpus/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<int>& ReducedRules()
{
    static std::set<int> rules;
    return rules;
}
} // namespace

TEST(ShaderCorpus, EveryGrammarRuleIsReduced)
{
    InitGlazewerk();
    struct Case
    {
        const char* file;
        bool parses;
    };
    // The full corpus shader uses programs, which this device cannot run, and "Fallback Off".
    const Case cases[] = {{"everything.shader", true}, {"program.shader", false}, {"simple.shader", true}, {"base.shader", true}};
    ReducedRules().clear();
    SetShaderGrammarRuleHook([](int rule) { ReducedRules().insert(rule); });
    for (const Case& c : cases)
    {
        std::string text = ReadCorpus(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        LogCapture log;
        StdoutCapture console;
        ClearParseErrors();
        std::unique_ptr<IntShader> shader(ParseShader(text));
        console.Finish();
        EXPECT_EQ(shader != nullptr, c.parses) << c.file;
        for (const ParseError& e : GetParseErrors())
            EXPECT_EQ(e.message.find("Syntax error"), std::string::npos) << c.file << ": " << e.message;
    }
    SetShaderGrammarRuleHook(nullptr);
    std::string missing;
    for (int rule = 1; rule < GetShaderGrammarRuleCount(); ++rule)
        if (!ReducedRules().count(rule))
            missing += " " + std::to_string(rule);
    EXPECT_EQ(missing, "") << "forms never completed (numbers of the parser's Form list)";
}

TEST(ShaderCorpus, FuzzEntryAcceptsTruncatedCorpusTexts)
{
    InitGlazewerk();
    std::string text = ReadCorpus("everything.shader");
    StdoutCapture console;
    LogCapture log;
    for (size_t length = 0; length < text.size(); length += 37)
        FuzzShaderText(reinterpret_cast<const uint8_t*>(text.data()), length);
    console.Finish();
    EXPECT_GT(log.Count("Syntax error in "), 0);
}

// The corpus and every shader text the fuzzer once failed on run clean through its entry.
TEST(ShaderCorpus, FuzzReplaysCorpusAndKeptInputs)
{
    InitGlazewerk();
    StdoutCapture console;
    for (std::vector<uint8_t> const& input : FuzzReplayInputs("shader"))
        FuzzShaderText(input.data(), input.size());
    console.Finish();
}
