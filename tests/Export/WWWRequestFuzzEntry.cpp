#include "tests/Export/WWWRequestFuzzEntry.h"

#include "Runtime/Export/WWW.h"

#include <string>
#include <vector>

namespace
{
char const kDataFolder[] = "/krelo/Data";
char const kDataFolderURL[] = "file:///krelo/Data/";

std::vector<std::string> SplitFields(uint8_t const* data, size_t size)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0x1F)
            fields.emplace_back();
        else
            fields.back() += char(data[i]);
    }
    return fields;
}

bool CheckLocalFileResolution(std::string const& url)
{
    std::string const resolved = ResolveLocalFileURL(url, kDataFolder);
    (void)URLForLogs(url);
    if (resolved.empty())
        return false;
    // What is opened lies inside the folder, and the check that let it through was the one for files
    if (resolved.compare(0, sizeof(kDataFolderURL) - 1, kDataFolderURL) != 0 || !IsLocalFileURL(url) ||
        ResolveLocalFileURL(resolved, kDataFolder) != resolved)
        __builtin_trap();
    return true;
}
} // namespace

int FuzzWWWRequest(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::string> fields = SplitFields(data + 1, size - 1);
    int outcome = CheckLocalFileResolution(fields[0]) ? kResolvedLocalFile : 0;

    WWWHeaders headers;
    for (size_t i = 2; i + 1 < fields.size(); i += 2)
        headers[fields[i]] = fields[i + 1];
    std::string const post = fields.size() > 1 ? fields[1] : std::string();
    bool const isPost = (data[0] & 1) != 0;
    char const* postData = isPost && (data[0] & 2) == 0 ? post.data() : nullptr;
    int const postLength = isPost ? int(post.size()) : -1;
    if (ValidateWWWRequest(postData, postLength, headers) != nullptr)
        return outcome;
    for (WWWHeaders::value_type const& header : headers)
        if (header.first.find_first_of("\r\n") != std::string::npos ||
            header.second.find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
    return outcome | kAcceptedRequest;
}
