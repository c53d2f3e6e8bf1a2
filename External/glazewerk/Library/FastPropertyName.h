#pragma once

// Interned shader property names: a name is the index of its text in one process-wide table, so
// sheets compare and order names as integers. Indices are dense, in order of first interning.

#include <cstddef>
#include <string>

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{

class FastPropertyName
{
public:
    FastPropertyName() : index(-1) {}
    explicit FastPropertyName(const char* name) : index(-1) { Init(name); }

    // Interns the text (case-sensitive) and stores its index.
    void Init(const char* name);
    // The same for a text of the given length (no terminator needed; a NUL ends it early).
    void Init(const char* name, size_t length);
    void SetName(const char* name) { Init(name); }
    // The interned text; "<noninit>" for an unset or stale index.
    const char* GetName() const;
    bool IsValid() const { return index >= 0; }

    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
    bool operator<(const FastPropertyName& o) const { return index < o.index; }

    static const char* GetTypeString() { return "FastPropertyName"; }
    // Stored as the name's text; reading interns it, and a missing field keeps the current name.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        std::string text = index >= 0 ? GetName() : "";
        transfer.Transfer(text, "name");
        if (!text.empty())
            Init(text.c_str());
    }

    SInt32 index;
};

// Number of names interned so far.
int GetFastPropertyNameCount();
// Frees every name text and the table; every index handed out before becomes meaningless.
void CleanupFastPropertyNames();

} // namespace Glazewerk
