#pragma once

// Path-name helpers. "/" is the only separator.

#include <string>

// a and b joined by one separator: a separator at the junction is kept, two become one.
std::string AppendPathName(std::string const& a, std::string const& b);
void AppendPathNameImpl(std::string const& a, std::string const& b, char separator, std::string& out);

// True when path begins with prefix (ASCII case-insensitive) on a component boundary.
bool StartsWithPath(std::string const& path, std::string const& prefix);

// The path without the extension of its last component.
std::string DeletePathNameExtension(std::string const& path);
// The part after the last "/"; the whole path when it has none.
std::string GetLastPathNameComponent(std::string const& path);
// The part before the last "/"; empty when the path has none.
std::string DeleteLastPathNameComponent(std::string const& path);
