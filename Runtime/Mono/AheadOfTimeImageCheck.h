#pragma once

// The check of an assembly's ahead-of-time image (NAME.so beside it) before the runtime maps it: the
// system's loader trusts a shared object's headers and segments and crashes on a damaged or cut one.
// The bundle tool records each image's size and digest beside it (NAME.so.digest, one line "SIZE
// SHA256"); an image is sound only when both are as recorded.

#include <string>

// The suffix of an image's record beside it.
extern char const* const kAheadOfTimeDigestSuffix;

// The record of an image's bytes: its size and digest, one line.
std::string AheadOfTimeImageRecord(std::string const& bytes);

// True when the image at path is what its record says; else false with what is wrong in problem.
bool CheckAheadOfTimeImage(std::string const& path, std::string* problem);
