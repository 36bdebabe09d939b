/*
 * Fills a new temporary folder with the demo data set on construction.
 */
#include "support/demo_data_folder.h"

#include <gtest/gtest.h>

#include "packbuild/data_set.h"

namespace testing_support {

DemoDataFolder::DemoDataFolder() {
    EXPECT_TRUE(packbuild::writeDemoDataSet(path()));
}

}  // namespace testing_support
