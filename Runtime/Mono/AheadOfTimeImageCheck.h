#pragma once

// The check of an assembly's ahead-of-time image (NAME.so beside it) before the runtime maps it: the
// system's loader trusts a shared object's headers and segments and crashes on a damaged or cut one.
// The bundle tool records each image's size and digest beside it with the digest of the assembly it was
// compiled from (NAME.so.digest, one line "SIZE SHA256 ASSEMBLY-SHA256"); an image is sound only when
// all three are as recorded: the runtime trusts an image's layouts of the types, and an assembly damaged
// where the runtime does not look (its identifier the same) would abort it.

#include <string>

// The suffix of an image's record beside it.
extern char const* const kAheadOfTimeDigestSuffix;
// The problem of a sound image whose assembly's bytes are not those it was compiled from.
extern char const* const kAheadOfTimeAssemblyDiffers;

// The record of an image's bytes and its assembly's: the image's size and digest, the assembly's digest,
// one line.
std::string AheadOfTimeImageRecord(std::string const& image, std::string const& assembly);

// True when the image at path and its assembly's bytes are what its record says; else false with what
// is wrong in problem.
bool CheckAheadOfTimeImage(std::string const& path, std::string const& assembly, std::string* problem);
