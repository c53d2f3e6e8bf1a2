#pragma once

// The check of an assembly's ahead-of-time image (NAME.so beside it) before the runtime maps it: the
// system's loader trusts a shared object's headers and segments and crashes on a damaged or cut one.
// Each image has a record beside it (NAME.so.digest, one line "SIZE SHA256 [LOADER]"): its size, the
// SHA-256 digest of its bytes and, where the bundle tool wrote it, the digest of the parts the loader
// reads before any of the image's code runs (the ELF header, the program and section header tables,
// the dynamic segment and the dynamic linking tables it names). At start an image is sound when its size
// and its loader's parts are as recorded (a few kilobytes read); a record without the loader's digest
// (the build writes such records beside its images) has the whole image read and digested. The bundle
// tool checks each image's whole digest against the build's record before it bundles the image.

#include <string>

// The suffix of an image's record beside it.
extern char const* const kAheadOfTimeDigestSuffix;

// The record of an image's bytes: its size and digest, and the digest of its loader's parts when the
// bytes are a 64-bit ELF shared object; one line.
std::string AheadOfTimeImageRecord(std::string const& bytes);

// True when both records are well formed and give the same size and whole digest.
bool RecordsAgreeOnWholeImage(std::string const& record, std::string const& other);

// True when the image at path is what its record says; else false with what is wrong in problem.
bool CheckAheadOfTimeImage(std::string const& path, std::string* problem);
