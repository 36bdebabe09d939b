#pragma once
// The vertex layouts of the models' display lists: lists of attribute
// records ended by the record whose attribute number is 255.

#include <array>
#include <cstdint>
#include <span>

namespace content {
class EntryReader;
}

namespace scene {

struct VertexAttribute {
    uint32_t attribute;  // 9 position, 11 colour, 13 to 20 texture sets 0 to 7; 255 ends a list
    uint32_t componentCountKind;
    uint32_t componentType;
    uint8_t fractionBits;
};

constexpr uint32_t kEndAttribute = 255;
// Room of one format, end record included.
constexpr size_t kVertexFormatRecords = 27;
using VertexFormat = std::array<VertexAttribute, kVertexFormatRecords>;

// The records of a list before its end record (or all of them when the
// span holds no end record).
std::span<const VertexAttribute> attributesOf(std::span<const VertexAttribute> records);

// Every attribute of a appears in b, and every record of b with that
// attribute number agrees with it in kind, type and fraction bits. An empty
// a matches any b, and a subset of b matches b.
bool formatsMatch(std::span<const VertexAttribute> a, std::span<const VertexAttribute> b);

// Reads a model entry's list into records, up to and including its end
// record; the records read, or -1 when the entry ends first or the list is
// longer than records holds.
int32_t readVertexAttributes(content::EntryReader& in, std::span<VertexAttribute> records);

// Position, colour and the eight texture sets, end record included: the
// format every engine registers first.
std::span<const VertexAttribute> defaultVertexFormat();

}  // namespace scene
