/*
 * Instantiates the reader's non-template members for both byte orders.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

template class StreamedBinaryRead<false>;
template class StreamedBinaryRead<true>;
