// The examples of docs/: every fenced code block that is a complete example is built and run as the
// page says. A ```shader block is a whole shader: it parses, and drawn on a sphere it shows; a ```json
// block is a whole bundle description: kdata builds it and the player runs it with --strict. Each
// example of the shader page's table of pass states parses inside a pass.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

using kdata::Json;

// A namespace of its own: jumbo batches put the test files of the folder into one unit.
namespace documentation_examples
{
std::string const kDocs = std::string(KRELO_SOURCE_ROOT) + "/docs";

struct CodeBlock
{
    std::string place; // "docs/shaders.md:12"
    std::string language;
    std::string text;
};

std::string ReadText(std::string const& path)
{
    std::vector<UInt8> bytes = kdata::ReadBinaryFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(std::string const& path, std::string const& text)
{
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
}

std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The Markdown pages of docs/, by name.
std::vector<std::string> Pages()
{
    std::vector<std::string> pages;
    DIR* folder = opendir(kDocs.c_str());
    if (folder == nullptr)
        return pages;
    while (dirent* entry = readdir(folder))
    {
        std::string const name = entry->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0)
            pages.push_back(name);
    }
    closedir(folder);
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The fenced blocks of every page in the language ("shader", "json").
std::vector<CodeBlock> Blocks(std::string const& language)
{
    std::vector<CodeBlock> blocks;
    for (std::string const& page : Pages())
    {
        std::vector<std::string> const lines = Lines(ReadText(kDocs + "/" + page));
        for (size_t i = 0; i < lines.size(); i++)
        {
            if (lines[i] != "```" + language)
                continue;
            CodeBlock block{"docs/" + page + ":" + std::to_string(i + 1), language, std::string()};
            for (i++; i < lines.size() && lines[i] != "```"; i++)
                block.text += lines[i] + "\n";
            blocks.push_back(block);
        }
    }
    return blocks;
}

// The cells of a table row, split at the bars that are not escaped.
std::vector<std::string> Cells(std::string const& row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++)
    {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|')
            cell += row[++i];
        else if (row[i] == '|')
        {
            cells.push_back(cell);
            cell.clear();
        }
        else
            cell += row[i];
    }
    return cells;
}

int ParseShader(TempFolder& work, std::string const& text, std::string& output)
{
    std::string const path = work.File("example.shader");
    WriteText(path, text);
    std::ostringstream out;
    int const status = kdata::CheckShaderFile(path, out);
    output = out.str();
    return status;
}

class DocumentationTest : public ::testing::Test
{
protected:
    void SetUp() override { environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck(); }

    TempFolder work;
    TempFolder prefs;
    std::string environment;
};

TEST_F(DocumentationTest, EveryShaderExampleParses)
{
    std::vector<CodeBlock> const shaders = Blocks("shader");
    EXPECT_GE(shaders.size(), 3u);
    std::string output;
    for (CodeBlock const& block : shaders)
        EXPECT_EQ(0, ParseShader(work, block.text, output)) << block.place << ": " << output;

    // The table of pass states: each example alone in a pass of a shader with a colour property
    std::vector<std::string> const lines = Lines(ReadText(kDocs + "/shaders.md"));
    auto first = std::find(lines.begin(), lines.end(), "## Pass states");
    ASSERT_NE(lines.end(), first);
    int examples = 0;
    for (auto line = first + 1; line != lines.end() && line->compare(0, 3, "## ") != 0; ++line)
    {
        std::vector<std::string> const cells = Cells(*line);
        if (cells.size() != 3 || cells[1].find('`') == std::string::npos)
            continue;
        size_t const start = cells[1].find('`') + 1;
        std::string const example = cells[1].substr(start, cells[1].find('`', start) - start);
        std::string const shader = "Shader \"State\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
                                   "  SubShader { Pass { " + example + " } } }\n";
        EXPECT_EQ(0, ParseShader(work, shader, output)) << example << ": " << output;
        examples++;
    }
    EXPECT_GE(examples, 20);
    // The check tells a state the language lacks
    EXPECT_EQ(1, ParseShader(work, "Shader \"State\" { SubShader { Pass { ZTest Sometimes } } }\n", output));
}

// The page's complete shaders, each on a sphere in a row before a black background, lit from the
// camera's side: every sphere shows.
TEST_F(DocumentationTest, EveryShaderExampleDraws)
{
    std::vector<CodeBlock> const shaders = Blocks("shader");
    ASSERT_FALSE(shaders.empty());
    Json objects = Json::parse(R"([
      {"id": 1, "class": "GameObject", "fields": {"m_Name": "Camera", "m_Tag": 5,
        "m_Component": [{"first": "Transform", "second": {"id": 2}}, {"first": "Camera", "second": {"id": 3}}]}},
      {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
      {"id": 3, "class": "Camera", "fields": {"m_GameObject": {"id": 1}, "m_ClearFlags": "SolidColor",
        "m_BackGroundColor": [0, 0, 0, 1], "field of view": 60}},
      {"id": 4, "class": "GameObject", "fields": {"m_Name": "Light",
        "m_Component": [{"first": "Transform", "second": {"id": 5}}, {"first": "Light", "second": {"id": 6}}]}},
      {"id": 5, "class": "Transform", "fields": {"m_GameObject": {"id": 4}}},
      {"id": 6, "class": "Light", "fields": {"m_GameObject": {"id": 4}, "m_Type": "Directional"}}])");
    float const depth = 5.0f, spacing = 1.1f;
    std::vector<int> columns;
    for (size_t i = 0; i < shaders.size(); i++)
    {
        std::string const file = "shader" + std::to_string(i) + ".shader";
        WriteText(work.File(file), shaders[i].text);
        int const id = 100 + 10 * int(i);
        float const x = (float(i) - float(shaders.size() - 1) / 2.0f) * spacing;
        // 320 x 480 points, 60 degrees high: half the width is depth * tan(30 degrees) * 2 / 3 across
        columns.push_back(int(160.0f + 160.0f * x / (depth * 0.57735f * 2.0f / 3.0f)));
        Json const sphere = Json::parse(R"([
          {"id": 0, "class": "Shader"},
          {"id": 1, "class": "Material", "material": {"shader": {"id": 0}}},
          {"id": 2, "class": "GameObject", "fields": {"m_Name": "Sphere", "m_Component": [{"first": "Transform", "second": {"id": 3}},
            {"first": "MeshFilter", "second": {"id": 4}}, {"first": "MeshRenderer", "second": {"id": 5}}]}},
          {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
          {"id": 4, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 2}, "m_Mesh": "builtin:Sphere"}},
          {"id": 5, "class": "MeshRenderer", "fields": {"m_GameObject": {"id": 2}, "m_Materials": [{"id": 1}]}}])");
        for (Json entry : sphere)
        {
            entry["id"] = id + entry["id"].get<int>();
            if (entry["class"] == "Shader")
                entry["shaderFile"] = file;
            if (entry["class"] == "Material")
                entry["material"]["shader"]["id"] = id;
            if (entry.contains("fields") && entry["fields"].contains("m_GameObject"))
                entry["fields"]["m_GameObject"]["id"] = id + 2;
            if (entry["class"] == "GameObject")
                for (Json& component : entry["fields"]["m_Component"])
                    component["second"]["id"] = id + component["second"]["id"].get<int>();
            if (entry["class"] == "Transform")
                entry["fields"]["m_LocalPosition"] = {x, 0, depth};
            if (entry["class"] == "MeshRenderer")
                entry["fields"]["m_Materials"][0]["id"] = id + 1;
            objects.push_back(entry);
        }
    }
    WriteText(work.File("bundle.json"), Json{{"levels", {{{"name", "Shaders.scene"}, {"objects", objects}}}}}.dump(1));
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" + work.File("bundle.json") + "' -o '" + work.File("bundle") + "'",
                                 environment);
    ASSERT_EQ(0, built.status) << built.output;
    PlayerRun run = RunPlayer("--headless --frames 3 --strict --shots '" + work.File("frames") + "' --every 2 '" +
                                  work.File("bundle") + "'",
                              environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("rror")) << run.output;
    int width = 0, height = 0;
    std::vector<UInt8> const pixels = ReadPNG(work.File("frames/frame-000002.png"), &width, &height);
    ASSERT_EQ(320 * 480 * 3, int(pixels.size()));
    for (size_t i = 0; i < shaders.size(); i++)
    {
        UInt8 const* at = &pixels[(240 * 320 + columns[i]) * 3];
        EXPECT_GT(at[0] + at[1] + at[2], 60) << shaders[i].place << " at x " << columns[i] << ": " << int(at[0]) << " "
                                             << int(at[1]) << " " << int(at[2]);
    }
    // Between the spheres the background stays black
    UInt8 const* gap = &pixels[(240 * 320 + (columns[0] + columns[1]) / 2) * 3];
    EXPECT_EQ(0, gap[0] + gap[1] + gap[2]);
}

// Each complete bundle description of the pages builds and plays 60 frames with --strict.
TEST_F(DocumentationTest, EveryBundleExampleBuildsAndRuns)
{
    std::vector<CodeBlock> const bundles = Blocks("json");
    EXPECT_GE(bundles.size(), 1u);
    for (size_t i = 0; i < bundles.size(); i++)
    {
        SCOPED_TRACE(bundles[i].place);
        std::string const description = work.File("example" + std::to_string(i) + ".json");
        std::string const bundle = work.File("bundle" + std::to_string(i));
        WriteText(description, bundles[i].text);
        bool const scripted = Json::parse(bundles[i].text).contains("scripts");
        PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" + description + "' -o '" + bundle + "'" +
                                                           (scripted ? " --assemblies '" KRELO_MANAGED_DIR "'" : ""),
                                     environment);
        ASSERT_EQ(0, built.status) << built.output;
        EXPECT_EQ(std::string::npos, built.output.find("warning")) << built.output;
        PlayerRun run = RunPlayer("--headless --frames 60 --strict '" + bundle + "'", environment);
        EXPECT_EQ(0, run.status) << RunReport(run);
        EXPECT_EQ(std::string::npos, run.output.find("rror")) << run.output;
    }
}
} // namespace documentation_examples
