#include "Runtime/Export/KreloWebStreamPaths.h"

#include "Runtime/Utilities/Word.h"

namespace
{
// The built-in resource file, as data files refer to it and as it lies in the data folder.
char const kBuiltinResourcePath[] = "library/krelo default resources";
char const kBuiltinResourceFile[] = "krelo default resources";

bool IsReservedDataFolderName(std::string const& lowerName)
{
    if (lowerName == "maindata" || lowerName == kBuiltinResourceFile)
        return true;
    // "level%d"
    if (lowerName.size() <= 5 || lowerName.compare(0, 5, "level") != 0)
        return false;
    for (size_t i = 5; i < lowerName.size(); ++i)
        if (lowerName[i] < '0' || lowerName[i] > '9')
            return false;
    return true;
}

template <class Names>
std::set<std::string> LowerAll(Names const& names)
{
    std::set<std::string> lowered;
    for (std::string const& name : names)
        lowered.insert(ToLower(name));
    return lowered;
}
} // namespace

bool IsValidWebStreamMemberName(std::string const& name)
{
    if (name.empty())
        return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    if (name.find("..") != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    return true;
}

std::string ValidateWebStreamMembers(DecompressedDataFile::FileMap const& members,
                                     std::set<std::string> const& registeredPaths,
                                     std::vector<std::string> const& dataFolderNames)
{
    std::set<std::string> taken = LowerAll(registeredPaths);
    std::set<std::string> dataFolder = LowerAll(dataFolderNames);
    taken.insert(dataFolder.begin(), dataFolder.end());

    std::set<std::string> seen;
    for (DecompressedDataFile::FileMap::value_type const& member : members)
    {
        std::string const& name = member.first;
        if (!IsValidWebStreamMemberName(name))
            return "The web stream holds a file with an invalid name: \"" + name + "\".";
        std::string lower = ToLower(name);
        if (!seen.insert(lower).second)
            return "The web stream holds two files named \"" + name + "\".";
        if (IsReservedDataFolderName(lower) || taken.count(lower) != 0)
            return "The web stream file \"" + name + "\" collides with a file that is already there.";
    }
    return std::string();
}

bool IsAllowedWebStreamReference(std::string const& path)
{
    // Members are plain names themselves; a plain name resolves inside the data folder.
    return ToLower(path) == kBuiltinResourcePath || IsValidWebStreamMemberName(path);
}
