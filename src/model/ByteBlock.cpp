/*
 * Allocates a block's storage; for size 0, data() returns null.
 */
#include "model/ByteBlock.h"

ByteBlock::ByteBlock(uint32_t sizeBytes)
    : data_(sizeBytes == 0 ? nullptr : std::make_unique_for_overwrite<std::byte[]>(sizeBytes)),
      size_(sizeBytes) {}
