#pragma once

// PNG encoding of images (texture encoding, screenshots, the headless driver's frames). RGB for images of
// RGB24 and RGB565, RGBA for every other format; the image's last row is written first (rows are stored
// bottom first).

#include "Runtime/Graphics/Image/ImageReference.h"

#include <string>
#include <vector>

// Appends a PNG file to buffer; false when nothing could be encoded.
bool ConvertImageToPNGBuffer(ImageReference const& image, std::vector<UInt8>& buffer);

// Encodes first, then writes the file whole (WholeFileWrite.h; a link at path is replaced, not followed): a
// failed encode or write leaves an existing file as it was and returns false, with the reason in error.
bool ConvertImageToPNGFile(ImageReference const& image, std::string const& path, std::string* error = nullptr);
