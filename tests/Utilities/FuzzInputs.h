#pragma once

// Test helpers: the inputs the suite replays through a fuzz target's entry point. The targets, the
// fixtures area that keeps the inputs each once failed on and their seed corpora are listed in
// tests/fuzz/targets, the table scripts/run-fuzz reads, so a replay finds what a fuzz run keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// One line of tests/fuzz/targets, its folders made absolute.
struct FuzzTargetEntry
{
    std::string name;
    std::string keptFolder;
    std::string corpusFolder;
};

inline std::string FuzzSourceRoot()
{
    return std::string(KRELO_FIXTURES) + "/../..";
}

inline std::vector<FuzzTargetEntry> ReadFuzzTargets()
{
    std::vector<FuzzTargetEntry> targets;
    std::string const root = FuzzSourceRoot();
    std::ifstream table(root + "/tests/fuzz/targets");
    std::string line;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string name, area, field;
        if (!(fields >> name >> area) || name[0] == '#')
            continue;
        std::string corpus = "tests/fuzz/corpus/" + name;
        // The corpus, when the table names one; the NAME=VALUE fields (max_len, share) are for the fuzzer only.
        while (fields >> field)
            if (field.find('=') == std::string::npos)
                corpus = field;
        targets.push_back({name, root + "/tests/fixtures/" + area + "/fuzz/" + name, root + "/" + corpus});
    }
    return targets;
}

// The table's line of a target, if it has one.
inline std::optional<FuzzTargetEntry> FindFuzzTarget(std::string const& name)
{
    for (FuzzTargetEntry const& entry : ReadFuzzTargets())
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

// The files of a folder, sorted so that a failure names the same input each run.
inline std::vector<std::string> FuzzFolderFiles(std::string const& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The seed corpus of a target, then the inputs kept from its findings. A target missing from the
// table, a missing or empty corpus and an empty kept-inputs folder are failures of the calling test.
inline std::vector<std::vector<uint8_t>> FuzzReplayInputs(std::string const& target)
{
    std::vector<std::vector<uint8_t>> inputs;
    std::optional<FuzzTargetEntry> const entry = FindFuzzTarget(target);
    if (!entry)
    {
        ADD_FAILURE() << "fuzz_" << target << " is not listed in tests/fuzz/targets";
        return inputs;
    }
    std::vector<std::string> files = FuzzFolderFiles(entry->corpusFolder);
    EXPECT_FALSE(files.empty()) << "no seed corpus for fuzz_" << target << " in " << entry->corpusFolder;
    if (std::filesystem::exists(entry->keptFolder))
    {
        std::vector<std::string> kept = FuzzFolderFiles(entry->keptFolder);
        EXPECT_FALSE(kept.empty()) << entry->keptFolder << " keeps no input";
        files.insert(files.end(), kept.begin(), kept.end());
    }
    for (std::string const& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}
