#pragma once
// The texts of the menus' own pages: the language names, the two help
// texts and the credits.

#include <vector>

#include "packbuild/demo_texts.h"

namespace packbuild {

const std::vector<DemoText>& demoMenuTexts();

}  // namespace packbuild
