#pragma once

// The check of an assembly's ahead-of-time image (NAME.so beside it) before the runtime maps it: the
// system's loader trusts a shared object's headers and segments and crashes on a damaged or cut one, and
// the runtime trusts the image's code and tables (a flipped byte there crashed it or played on wrongly).
// Each image has a record beside it (NAME.so.digest, one line "SIZE SHA256 [CRC32C]"): its size, the
// SHA-256 digest of its bytes and, where the bundle tool wrote it, their CRC-32C checksum. At start an
// image is sound when its size and checksum are as recorded (the processor's CRC instruction reads the
// 18 MB of images in a few milliseconds, against tens for the digest); a record without the checksum
// (the build writes such records beside its images) has the digest taken. The bundle tool checks each
// image's digest against the build's record before it bundles the image.

#include <string>

// The suffix of an image's record beside it.
extern char const* const kAheadOfTimeDigestSuffix;

// The record of an image's bytes: its size, digest and checksum, one line.
std::string AheadOfTimeImageRecord(std::string const& bytes);

// True when both records are well formed and give the same size and digest.
bool RecordsAgreeOnWholeImage(std::string const& record, std::string const& other);

// True when the image at path is what its record says; else false with what is wrong in problem.
bool CheckAheadOfTimeImage(std::string const& path, std::string* problem);
