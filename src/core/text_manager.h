#pragma once
// Localised texts by identifier (bank in the upper bits, entry in the lower ten).

#include <array>
#include <cstdint>

#include "core/alloc_hooks.h"

namespace core {

class TextManager : public HookAllocated {
public:
    static constexpr int kBankCount = 6;

    std::array<uint8_t, kBankCount> bankNeeded{};
};

}  // namespace core
