#pragma once
// A fresh program folder holding the demo data set, for tests that start
// the game or its boot load.

#include "support/temp_folder.h"

namespace testing_support {

class DemoDataFolder : public TempFolder {
public:
    DemoDataFolder();  // writes the data set; a failure fails the test
};

}  // namespace testing_support
