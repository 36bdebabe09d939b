#pragma once
// The application as WinMain has it when the first state is pushed: a
// program folder holding the demo data set (written once per test program
// and copied for each test), the back buffer with the canvas and the
// renderer, the text manager and the boot load, which pushes the splash.

#include <string>

#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace core_testing {

class BootFixture : public testing_support::AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frame ticks.
    void ticks(int n);
    // A tap that the next tick sees as pending.
    void tapAt(int32_t x, int32_t y);
    // Sets the need bytes of the banks and loads them.
    void loadBanks(std::initializer_list<int32_t> banks);
    uint16_t pixel(int x, int y) const;

    testing_support::TempFolder folder;
};

// The demo data set, written on first use and kept for the whole program.
const std::string& demoDataPath();

}  // namespace core_testing
