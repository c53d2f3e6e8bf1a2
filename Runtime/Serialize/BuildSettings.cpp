/*
 * Keeps the list of levels in a build and turns it into the file names the levels load from, and
 * packs a version string into one comparable integer. The constructor and AwakeFromLoad both
 * derive numericVersion from m_Version, and AwakeFromLoad rebuilds levelPathNames from levels. The
 * lookups then read these two parallel lists by the same index.
 */
#include "Runtime/Serialize/BuildSettings.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

BuildSettings::BuildSettings(ObjectCreationMode mode)
    : GlobalGameManager(mode), m_Version("1.6.0")
{
    numericVersion = GetNumericVersion(m_Version);
}

BuildSettings::~BuildSettings() {}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode)
{
    levelPathNames = levels;
    if (levelPathNames.empty())
    {
        // With no levels listed, both lists get one entry, so index 0 is valid in each.
        levelPathNames.push_back("mainData");
        levels.push_back(std::string());
    }
    else
    {
        // The first level takes the main file, so the numbered files lag the index by one: level 1
        // is "level0", level 2 is "level1".
        levelPathNames[0] = "mainData";
        for (size_t i = 1; i < levelPathNames.size(); i++)
            levelPathNames[i] = Format("level%d", static_cast<int>(i - 1));
    }
    numericVersion = GetNumericVersion(m_Version);
}

int BuildSettings::GetLevelIndex(std::string const& name) const
{
    // The comparison ignores case and folders, and the first match wins when two levels share a
    // name.
    for (size_t i = 0; i < levels.size(); i++)
    {
        if (stricmp(DeletePathNameExtension(GetLastPathNameComponent(levels[i])).c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::string BuildSettings::GetLevelName(int level) const
{
    if (level < 0 || level >= static_cast<int>(levels.size()))
        return std::string();
    return DeletePathNameExtension(GetLastPathNameComponent(levels[level]));
}

std::string BuildSettings::GetLevelPathName(int level) const
{
    if (level < 0 || level >= static_cast<int>(levelPathNames.size()))
        return std::string();
    return levelPathNames[level];
}

// Packs the parts into hex digits, most significant first: two for major, then minor, patch, type
// and three for build. "3.5.1f2" gives 0x03518002 and "12.0.3b14" gives 0x12036014.
SInt32 GetNumericVersion(std::string const& version)
{
    if (version.empty())
        return 0;
    size_t length = version.size();
    auto digit = [&](size_t i) { return static_cast<int>(version[i] - '0'); };
    auto isDigit = [&](size_t i) { return i < length && version[i] >= '0' && version[i] <= '9'; };

    int majorTens = 0, majorOnes = digit(0);
    size_t i = 1;
    if (isDigit(1))
    {
        majorTens = digit(0);
        majorOnes = digit(1);
        i = 2;
    }
    // Without a type letter the version counts as a final one, so "1.6.0" gives 0x01608000.
    int minor = 0, patch = 0, type = 8, build = 0;
    // After the major digits: up to two ".digit" groups, then a type letter and up to three build digits.
    int* parts[2] = {&minor, &patch};
    for (int part = 0; part < 2 && i < length; part++)
    {
        if (version[i] != '.')
            break;
        i++;
        if (i >= length)
            break;
        *parts[part] = digit(i);
        i++;
    }
    if (i < length)
    {
        char letter = version[i];
        switch (letter)
        {
        // The values rise from d through a and b to f, so with equal numbers before the letter, a
        // beta compares below a final.
        case 'd': case 'D': type = 2; break;
        case 'a': case 'A': type = 4; break;
        case 'b': case 'B': type = 6; break;
        case 'f': case 'F': case 'r': case 'R': type = 8; break;
        default: type = 0; break;
        }
        i++;
        for (int n = 0; n < 3 && i < length; n++, i++)
            build = build * 10 + digit(i);
    }
    // Wraps any value into 0 to 9, negative ones from non-digit characters included, so no part
    // spills into its neighbour's bits.
    auto nibble = [](int value) { return static_cast<UInt32>(((value % 10) + 10) % 10); };
    UInt32 result = nibble(majorTens) << 28 | nibble(majorOnes) << 24 | nibble(minor) << 20 | nibble(patch) << 16 |
                    static_cast<UInt32>(type) << 12 | nibble(build / 100) << 8 | nibble(build / 10) << 4 | nibble(build);
    return static_cast<SInt32>(result);
}

BuildSettings* GetBuildSettings()
{
    return static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

IMPLEMENT_CLASS(BuildSettings)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)
