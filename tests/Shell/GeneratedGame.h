#pragma once

// The game's generated content copied into a folder of its own, with edits made to it before it is
// bundled (behaviour fields set in every scene), and its bundle built there.

#include "tests/Shell/GameScriptFixture.h"

class GeneratedGame
{
public:
    // In a temporary folder of its own, or in root.
    GeneratedGame() : GeneratedGame(std::string()) {}
    explicit GeneratedGame(std::string const& root) : m_Root(root) { description = CopyGameContent(Content()); }

    std::string File(std::string const& name) const { return (m_Root.empty() ? folder.Path() : m_Root) + "/" + name; }
    std::string Content() const { return File("content"); }
    std::string Bundle() const { return File("bundle"); }

    // Drops the levels after the one whose scene name holds name. A run that goes no further than that
    // level plays the same without them (the game loads its scenes by name), and its bundle builds in a
    // fraction of the time: kdata under the sanitizers takes some 70 s of CPU time for the whole game's,
    // 9 s for its scenes up to course 1.
    void KeepLevelsThrough(std::string const& name)
    {
        Json kept = Json::array();
        for (Json const& level : description["levels"])
        {
            kept.push_back(level);
            if (level["name"].get<std::string>().find("/" + name + ".scene") != std::string::npos)
            {
                description["levels"] = kept;
                return;
            }
        }
        ADD_FAILURE() << "no level " << name;
    }

    // Sets the fields of every behaviour of class className in every level's scene file.
    void SetBehaviourFields(std::string const& className, Json const& fields)
    {
        for (Json const& level : description["levels"])
        {
            std::string path = Content() + "/" + level["file"].get<std::string>();
            std::ifstream in(path);
            Json scene = Json::parse(in);
            for (Json& object : scene["objects"])
                if (object.contains("script") && object["script"].value("class", "") == className)
                    for (auto const& field : fields.items())
                        object["fields"][field.key()] = field.value();
            std::string text = scene.dump();
            kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        }
    }

    void Build()
    {
        std::string path = Content() + "/edited-bundle.json";
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                     NoLeakCheck());
        ASSERT_EQ(0, built.status) << built.output;
    }

    TempFolder folder;
    Json description;

private:
    std::string m_Root;
};
