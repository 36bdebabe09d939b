/*
 * Reads vertex layouts from model entries and decides whether two of them agree. A layout is a
 * list closed by a record numbered kEndAttribute; the reader stops at that record and the
 * comparison cuts both lists there, so whatever lies behind it in the storage has no effect.
 */
#include "scene/vertex_format.h"

#include <algorithm>

#include "content/entry_reader.h"

namespace scene {
namespace {

constexpr std::array<VertexAttribute, 11> kDefaultFormat = {{
    {9, 1, 4, 0},
    {11, 1, 5, 0},
    {13, 1, 4, 0},
    {14, 1, 4, 0},
    {15, 1, 4, 0},
    {16, 1, 4, 0},
    {17, 1, 4, 0},
    {18, 1, 4, 0},
    {19, 1, 4, 0},
    {20, 1, 4, 0},
    {kEndAttribute, 0, 0, 0},
}};

bool sameLayout(const VertexAttribute& a, const VertexAttribute& b) {
    return a.componentCountKind == b.componentCountKind && a.componentType == b.componentType &&
           a.fractionBits == b.fractionBits;
}

}  // namespace

std::span<const VertexAttribute> attributesOf(std::span<const VertexAttribute> records) {
    const auto end = std::find_if(records.begin(), records.end(),
                                  [](const VertexAttribute& r) { return r.attribute == kEndAttribute; });
    return records.first(static_cast<size_t>(end - records.begin()));
}

bool formatsMatch(std::span<const VertexAttribute> a, std::span<const VertexAttribute> b) {
    const std::span<const VertexAttribute> other = attributesOf(b);
    for (const VertexAttribute& wanted : attributesOf(a)) {
        bool found = false;
        for (const VertexAttribute& r : other) {
            if (r.attribute != wanted.attribute) {
                continue;
            }
            if (!sameLayout(r, wanted)) {
                return false;
            }
            // The search goes on after a match: b may list the number again, and a later record
            // that differs still refuses the pair.
            found = true;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

std::span<const VertexAttribute> defaultVertexFormat() {
    return kDefaultFormat;
}

int32_t readVertexAttributes(content::EntryReader& in, std::span<VertexAttribute> records) {
    for (size_t n = 0; n < records.size(); ++n) {
        VertexAttribute& r = records[n];
        r.attribute = in.u8();
        r.componentCountKind = in.u8();
        r.componentType = in.u8();
        r.fractionBits = static_cast<uint8_t>(in.u8());
        // Tested before the end record is looked for, so that a number from a failed read cannot
        // close the list.
        if (!in.ok()) {
            return -1;
        }
        if (r.attribute == kEndAttribute) {
            // Counts the end record: two attributes and their end give 3.
            return static_cast<int32_t>(n + 1);
        }
    }
    // bounded: a list longer than a vertex format holds is refused.
    return -1;
}

}  // namespace scene
