/*
 * Checks that a vector read from a pack stream is converted to Q15 with clamping, and that a read
 * with too few bytes left gives zeros.
 */
#include "scene/pack_vector.h"

#include <gtest/gtest.h>

#include <bit>

#include "packbuild/pack_writer.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

TEST(PackVectorTest, ThreeFloatsBecomeASaturatedQ15Vector) {
    testing_support::resetProgramState();
    testing_support::TempFolder folder;
    folder.useAsProgramFolder();
    packbuild::Bytes data;
    // Five floats are 20 bytes: the first read takes 12 and leaves 8. In Q15, -0.5 is -16384 and
    // 70000 exceeds the range.
    for (const float f : {1.0f, -0.5f, 70000.0f, 2.0f, 3.0f}) {
        packbuild::putU32(data, std::bit_cast<uint32_t>(f));
    }
    testing_support::writeBytes(folder.file("v.bar"), packbuild::writePackContainer(data));
    content::PackStream* stream = content::openPack("v.bar");
    ASSERT_NE(stream, nullptr);
    math::Vec3Q15 v = {7, 7, 7};
    scene::readVec3Q15(v, *stream);
    EXPECT_EQ(v, (math::Vec3Q15{32768, -16384, INT32_MAX}));
    scene::readVec3Q15(v, *stream);
    EXPECT_EQ(v, (math::Vec3Q15{0, 0, 0})) << "eight bytes left are no vector";
    content::closePack(stream);
}

}  // namespace
