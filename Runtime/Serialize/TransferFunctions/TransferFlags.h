#pragma once

// The two flag words of the transfer protocol.

// Transfer flags: one word per transfer, readable by every class through GetTransferFlags().
enum TransferFlags
{
    kNoTransferFlags = 0,
    // Object references are stored file-relative (m_FileID, m_PathID) and mapped through the
    // persistent manager; clear, a reference's first word is the instance ID itself.
    kReadWriteFromSerializedFile = 1 << 0,
    // Leave out the scene links (a component's game object, a transform's father and children,
    // a renderer's materials).
    kSkipSceneLinks = 1 << 1,
    // The data's byte order is the reverse of the machine's.
    kSwapEndianess = 1 << 9
};

// Meta flags: one word per field. Only the bits below have an effect; the others are carried.
enum TransferMetaFlags
{
    kNoTransferMetaFlags = 0,
    kHideInEditorMask = 1 << 0,
    // Cloning keeps the reference unchanged even when its target is cloned too.
    kStrongPPtrMask = 1 << 1,
    // The remap functor clears the reference when its remap flags hold the same bit.
    kClearWhenRemappingMask = 1 << 2,
    // Collecting a clone set follows the reference into its target.
    kCollectReferencedObjectsMask = 1 << 6,
    // Cloning clears the reference when its target is not in the clone set.
    kClearWhenNotInCloneSetMask = 1 << 7,
    kSimpleEditorMask = 1 << 11,
    // Padding to a multiple of 4 bytes follows this field in streamed data.
    kAlignBytesFlag = 1 << 14,
    // Some descendant of this node carries kAlignBytesFlag.
    kAnyChildUsesAlignBytesFlag = 1 << 15
};
