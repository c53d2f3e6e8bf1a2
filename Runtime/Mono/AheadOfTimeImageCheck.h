#pragma once

// The check of an assembly's ahead-of-time image (NAME.so beside it) before the runtime maps it: the
// system's loader trusts a shared object's headers and segments and crashes on a damaged or cut one, and
// the runtime trusts the image's code and tables (a flipped byte there crashed it or played on wrongly).
// Each image has a record beside it (NAME.so.digest, one line): its size, the SHA-256 digest of its bytes
// and the digest of the assembly it was compiled from, the bundle tool's as "SIZE SHA256 CRC32C
// ASSEMBLY-CRC32C" (CRC-32C checksums), the build's beside its own images as "SIZE SHA256
// ASSEMBLY-SHA256"; the count of fields tells the two apart, and any other record is damaged. At start an
// image is sound when its size and checksum are as recorded (the processor's CRC instruction reads the
// 18 MB of images in a few milliseconds, against tens for the digest; the build's record has the digest
// taken), and
// its assembly's bytes are those it was compiled from: the runtime trusts an image's layouts of the
// types, and an assembly damaged where the runtime does not look (its identifier the same) would abort
// it. The bundle tool checks each image's digest against the build's record before it bundles the image.

#include <string>

// The suffix of an image's record beside it.
extern char const* const kAheadOfTimeDigestSuffix;
// The problem of a sound image whose assembly's bytes are not those it was compiled from.
extern char const* const kAheadOfTimeAssemblyDiffers;

// The bundle tool's record of an image's bytes and its assembly's: the image's size, digest and checksum,
// the assembly's checksum, one line.
std::string AheadOfTimeImageRecord(std::string const& image, std::string const& assembly);

// True when both records are well formed and give the same size and digest.
bool RecordsAgreeOnWholeImage(std::string const& record, std::string const& other);

// True when the image at path and its assembly's bytes are what its record says; else false with what is
// wrong in problem (kAheadOfTimeAssemblyDiffers when only the assembly differs).
bool CheckAheadOfTimeImage(std::string const& path, std::string const& assembly, std::string* problem);
