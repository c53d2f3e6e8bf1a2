// Decoding of compressed levels for the places that need pixels (upload, scaled representations).
// The DXT and PVRTC decoders are not in this library yet: every format is refused with a message.

#include "Runtime/Graphics/Image/ImageOperations.h"

#include "Runtime/Utilities/LogAssert.h"

bool DecompressNativeTextureFormat(TextureFormat format, int, int, UInt8 const*, int, int, UInt8*)
{
    DebugStringToFile(IsAnyCompressedTextureFormat(format) ? "Decoding compressed texture formats is not supported"
                                                           : "Not a compressed texture format",
                      0, __FILE__, __LINE__, kModeError);
    return false;
}
