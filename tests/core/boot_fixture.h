#pragma once
// The application as WinMain has it when the first state is pushed, with
// the helpers of the boot's tests.

#include <initializer_list>

#include "support/demo_app_fixture.h"

namespace core_testing {

using testing_support::demoDataPath;

class BootFixture : public testing_support::DemoAppFixture {
protected:
    // A tap that the next tick sees as pending.
    void tapAt(int32_t x, int32_t y);
    // Sets the need bytes of the banks and loads them.
    void loadBanks(std::initializer_list<int32_t> banks);
    uint16_t pixel(int x, int y) const;
};

}  // namespace core_testing
