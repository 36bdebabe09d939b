#pragma once
// The texture ids of the 32 cars and the renderer names they were decoded
// under: row = car (in car order), column 0 the body texture, columns 1 to 3
// the textures of paint colours 1 to 3.

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace scene {

constexpr int32_t kCarTextureRows = 32;
constexpr int32_t kCarTextureColumns = 4;

using CarTextureIdTable = std::array<std::array<uint16_t, kCarTextureColumns>, kCarTextureRows>;
using CarTextureNameTable = std::array<std::array<uint32_t, kCarTextureColumns>, kCarTextureRows>;

inline constexpr CarTextureIdTable kCarTextureIds = {{
    {20004, 20005, 20006, 20007}, {20020, 20021, 20022, 20023}, {20040, 20053, 20054, 20055},
    {20087, 20090, 20091, 20092}, {20061, 20062, 20063, 20064}, {20122, 20123, 20124, 20125},
    {20167, 20170, 20171, 20172}, {20143, 20145, 20146, 20147}, {20100, 20101, 20102, 20103},
    {20181, 20182, 20183, 20184}, {20200, 20206, 20207, 20208}, {20260, 20263, 20264, 20265},
    {20240, 20250, 20251, 20252}, {20280, 20283, 20284, 20285}, {20223, 20227, 20228, 20229},
    {20320, 20324, 20325, 20326}, {20340, 20341, 20342, 20343}, {20370, 20375, 20376, 20377},
    {20383, 20384, 20385, 20386}, {20401, 20404, 20405, 20406}, {20421, 20422, 20423, 20424},
    {20602, 20603, 20604, 20605}, {20622, 20623, 20624, 20625}, {20642, 20643, 20644, 20645},
    {20472, 20475, 20476, 20477}, {20443, 20444, 20445, 20446}, {20581, 20582, 20583, 20584},
    {20560, 20562, 20563, 20564}, {20501, 20503, 20504, 20505}, {20520, 20522, 20523, 20524},
    {20480, 20482, 20483, 20484}, {20540, 20543, 20544, 20545},
}};

// The swatch colour that a paint texture stands for, by its id; every other
// id (the body textures among them) is red.
enum class CarPaint : uint8_t { kRed, kBlue, kYellow, kSilver, kBlack, kWhite, kGreen };

inline CarPaint carPaintOf(int32_t id) {
    static constexpr uint16_t kBlue[] = {20022, 20054, 20063, 20124, 20146, 20171, 20183, 20228, 20284, 20325, 20342,
                                         20445, 20504, 20523, 20563, 20583, 20604, 20624, 20377, 20386, 20406, 20424};
    static constexpr uint16_t kYellow[] = {20023, 20006, 20053, 20062, 20091, 20123, 20145, 20172, 20182,
                                           20227, 20250, 20326, 20343, 20475, 20503, 20524, 20562, 20582,
                                           20603, 20623, 20643, 20376, 20385, 20405, 20423};
    static constexpr uint16_t kSilver[] = {20055, 20064, 20125, 20147, 20184, 20229, 20283,
                                           20444, 20505, 20564, 20584, 20605, 20625};
    static constexpr uint16_t kBlack[] = {20007, 20252, 20265, 20285, 20446, 20484, 20645};
    static constexpr uint16_t kWhite[] = {20005, 20021, 20090, 20170, 20324, 20341, 20375, 20384, 20404, 20422, 20522};
    constexpr uint16_t kGreen = 20092;
    auto in = [id](const auto& list) { return std::find(std::begin(list), std::end(list), id) != std::end(list); };
    if (in(kBlue)) {
        return CarPaint::kBlue;
    }
    if (in(kYellow)) {
        return CarPaint::kYellow;
    }
    if (in(kSilver)) {
        return CarPaint::kSilver;
    }
    if (in(kBlack)) {
        return CarPaint::kBlack;
    }
    if (in(kWhite)) {
        return CarPaint::kWhite;
    }
    return id == kGreen ? CarPaint::kGreen : CarPaint::kRed;
}

// The first renderer name of each car texture as last decoded; 0 for one
// never decoded. The car drawing takes the paint offsets from it.
CarTextureNameTable& carTextureNames();

// Records the first name of a texture when its id stands in kCarTextureIds.
void noteCarTextureName(int32_t id, uint32_t name);

}  // namespace scene
