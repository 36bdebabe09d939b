#pragma once
// The application as WinMain has it when the first state is pushed: a
// program folder holding the demo data set (written once per test program
// and copied for each test), the back buffer with the canvas and the
// renderer, the text manager and the boot load, which pushes the splash.

#include <string>

#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace testing_support {

class DemoAppFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frame ticks.
    void ticks(int n);

    TempFolder folder;
};

// The demo data set, written on first use and kept for the whole program.
const std::string& demoDataPath();

}  // namespace testing_support
