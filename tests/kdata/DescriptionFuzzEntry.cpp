/*
 * Treats all but the first byte as JSON text, builds the description as a data file or a bundle,
 * and dumps a built data file again. A kdata::Error during the build is an ordinary refusal and
 * gives false; one during the dump traps.
 */
#include "tests/kdata/DescriptionFuzzEntry.h"

#include "tools/kdata/Kdata.h"

bool FuzzDescription(uint8_t const* data, size_t size)
{
    if (size == 0)
        return false;
    static bool const started = [] {
        kdata::EnsureEngineClasses();
        return true;
    }();
    (void)started;
    kdata::TakeWarnings();
    // With exceptions off, malformed text gives a discarded value instead of a throw. A one-byte
    // input leaves an empty range and ends the same way.
    kdata::Json const description = kdata::Json::parse(data + 1, data + size, nullptr, false);
    if (description.is_discarded())
        return false;

    std::vector<UInt8> built;
    try
    {
        if ((data[0] & 1) != 0)
            return !kdata::BuildBundleFiles(description, "/nonexistent/krelo-fuzz", "fuzz.json").empty();
        built = kdata::BuildDataFile(description);
    }
    catch (kdata::Error const&)
    {
        return false;
    }
    try
    {
        kdata::DumpDataFile(built, "fuzz");
    }
    catch (kdata::Error const&)
    {
        __builtin_trap();
    }
    return true;
}
