// The internal-call manifest: its twelve tables with their sizes, unique names, and rows that follow
// the naming rules.

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Manifest
{
    // Holds name and size pairs; a vector, because the first test compares the order too.
    std::vector<std::pair<std::string, int>> expected; // "#!" lines in order
    // Keyed by table name. Each row keeps its four fields: table, managed name, native function,
    // and "built" or "pending".
    std::map<std::string, std::vector<std::vector<std::string>>> rows;
};

// A file that can't be opened gives an empty manifest rather than an error here; both tests then
// fail on their own checks.
Manifest ReadManifest()
{
    Manifest manifest;
    std::ifstream in(KRELO_INTERNAL_CALL_MANIFEST);
    std::string line;
    while (std::getline(in, line))
    {
        // Must come before the comment test below, which would skip these lines for their leading
        // '#'. For example "#! GUI 4" becomes the pair GUI and 4.
        if (line.rfind("#! ", 0) == 0)
        {
            std::istringstream fields(line.substr(3));
            std::string table;
            int count = 0;
            fields >> table >> count;
            manifest.expected.emplace_back(table, count);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        std::string field;
        // Two tabs in a row give an empty field, but a tab at the end of the line adds none, so a
        // row with an empty last field counts three and is reported.
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        EXPECT_EQ(fields.size(), 4u) << line;
        // Short or long rows are left out after being reported, so the tests can index row[1] to
        // row[3] freely.
        if (fields.size() == 4)
            manifest.rows[fields[0]].push_back(fields);
    }
    return manifest;
}

TEST(InternalCallManifest, TablesInRegistrationOrderWithTheirSizes)
{
    Manifest manifest = ReadManifest();
    std::vector<std::pair<std::string, int>> const tables = {
        {"BaseClass", 282}, {"Animations", 86}, {"Graphics", 498}, {"GUI", 4},   {"GUIUtility", 44},   {"Handles", 14},
        {"Math", 26},       {"Networking", 107}, {"NewDynamics", 281}, {"ScriptAssets", 2}, {"Utils", 19}, {"iPhoneInput", 17}};
    // Tables that list every one of their names (all of them)
    std::set<std::string> const complete = {"Animations", "BaseClass",   "GUI",          "GUIUtility", "Graphics",   "Handles",
                                            "Math",       "Networking",  "NewDynamics", "ScriptAssets", "Utils",     "iPhoneInput"};
    // Checks names, sizes and order at once; a table added, resized or moved in the manifest has
    // to be changed in the list above as well.
    EXPECT_EQ(manifest.expected, tables);
    int total = 0;
    for (auto const& table : tables)
    {
        total += table.second;
        // No table holds more names than its size; the names not listed yet are still to come
        EXPECT_LE(manifest.rows[table.first].size(), static_cast<size_t>(table.second)) << table.first;
        if (complete.count(table.first))
        {
            EXPECT_EQ(manifest.rows[table.first].size(), static_cast<size_t>(table.second)) << table.first;
        }
    }
    // A second check on the sizes listed above: changing one of them means changing this sum too.
    EXPECT_EQ(total, 1380);
    // The lookups above add an empty entry for a table without rows, which passes here. What fails
    // is a row whose first field names no listed table.
    for (auto const& entry : manifest.rows)
        EXPECT_TRUE(std::find_if(tables.begin(), tables.end(), [&](auto const& t) { return t.first == entry.first; }) !=
                    tables.end())
            << entry.first;
}

TEST(InternalCallManifest, NamesAreUniqueAndFollowTheNamingRules)
{
    Manifest manifest = ReadManifest();
    std::set<std::string> names;
    for (auto const& entry : manifest.rows)
    {
        for (std::vector<std::string> const& row : entry.second)
        {
            std::string const& name = row[1];
            // One set serves all tables, so a name repeated in a different table is a duplicate
            // too.
            EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
            EXPECT_EQ(name.rfind("KreloEngine.", 0), 0u) << name;
            std::string::size_type const separator = name.find("::");
            // Stops the test, unlike the checks around it, because the substrings below need a
            // real position.
            ASSERT_NE(separator, std::string::npos) << name;
            // "KreloEngine." is 12 characters long. In "KreloEngine.GUI::set_color" the separator
            // is at 15, so 3 characters from 12 on give "GUI".
            std::string const className = name.substr(12, separator - 12);
            // The native function is named after the managed class
            EXPECT_EQ(row[2].rfind(className + "_", 0), 0u) << name << " " << row[2];
            // A setter is never served by a getter's function, nor a getter by a setter's
            std::string const member = name.substr(separator + 2);
            // Keeps the underscore: "GUI_Set_Color" leaves "_Set_Color". Only the opposite prefix
            // is refused below, so a function with neither prefix passes for both kinds.
            std::string const function = row[2].substr(className.size());
            if (member.rfind("set_", 0) == 0)
            {
                EXPECT_EQ(function.rfind("_Get", 0), std::string::npos) << name << " " << row[2];
            }
            if (member.rfind("get_", 0) == 0)
            {
                EXPECT_EQ(function.rfind("_Set", 0), std::string::npos) << name << " " << row[2];
            }
            EXPECT_TRUE(row[3] == "built" || row[3] == "pending") << name;
        }
    }
    // Without this an empty manifest would pass, as the loops above would check nothing.
    EXPECT_GT(names.size(), 0u);
}
} // namespace
