/*
 * Checks how the boot fills the opponents' ten driver profiles from ia.bar. Each test prepares the
 * file in a demo data folder that serves as the program folder, runs loadBootResources and
 * compares the bytes in the application.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_app.h"
#include "packbuild/ai_profiles_writer.h"
#include "support/app_fixture.h"
#include "support/demo_data_folder.h"

namespace {

using testing_support::writeBytes;

class AiProfilesTest : public testing_support::AppFixture {
protected:
    // The base set-up runs first; the folder must be in place before a test calls
    // loadBootResources, which looks for ia.bar there.
    void SetUp() override {
        AppFixture::SetUp();
        folder.useAsProgramFolder();
    }

    testing_support::DemoDataFolder folder;
};

TEST_F(AiProfilesTest, TheBootReadsTenProfilesFromIaBar) {
    const auto profiles = packbuild::demoAiProfiles();
    writeBytes(folder.file("ia.bar"), packbuild::writeAiProfiles(profiles));
    ASSERT_EQ(core::loadBootResources(app()), 0);
    for (size_t p = 0; p < profiles.size(); ++p) {
        EXPECT_EQ(app().opponents.aiProfiles[p].bytes, profiles[p]) << p;
    }
    EXPECT_EQ(app().opponents.aiProfileTable, app().opponents.aiProfiles.data());
}

TEST_F(AiProfilesTest, AMissingOrShortIaBarLeavesTheProfilesZeroAndTheBootGoesOn) {
    const auto profiles = packbuild::demoAiProfiles();
    packbuild::Bytes shortData = packbuild::writeAiProfilesData(profiles);
    // The cut data is packed into a sound container below, so the shortness shows only once it is
    // unpacked.
    shortData.resize(439);
    std::filesystem::remove(folder.file("ia.bar"));
    // The missing file has to be tried first, since the second round writes one.
    for (const bool present : {false, true}) {
        if (present) {
            writeBytes(folder.file("ia.bar"), packbuild::writePackContainer(shortData));
        }
        ASSERT_EQ(core::loadBootResources(app()), 0) << present;
        // All ten profiles must be zero: a short file may not leave the first ones filled.
        for (const sim::AiDriverProfile& profile : app().opponents.aiProfiles) {
            EXPECT_EQ(profile.bytes, sim::AiDriverProfile{}.bytes) << present;
        }
        EXPECT_FALSE(app().states.empty());
        // A boot leaves states on the stack. Without clearing them, the second round's check for a
        // state would pass on those of the first.
        app().states.clearStates();
    }
}

}  // namespace
