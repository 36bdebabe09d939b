#pragma once
// The pack reader's walks shared by the pack harnesses: every call a loader
// makes on a stream, each checked against what the reader promises.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Opens the program folder's `name` as a pack and reads it through both
// index forms, their entries, seeks back and forth and plain reads, skips
// and rewinds, checking positions and that the same bytes come back.
void walkPack(const char* name);

// Reads the program folder's `name`, whose bytes are `data`, through the
// buffered file in reads, skips and seeks steered by `script`, checking
// every byte delivered against `data`.
void walkRawFile(const char* name, const uint8_t* data, size_t size, const uint8_t* script, size_t scriptSize);

}  // namespace fuzz
