#pragma once
// The online score client that GameApp holds.

#include <array>
#include <cstdint>
#include <string>

#include "base/alloc_hooks.h"

namespace net {

class ScoreClient : public base::HookAllocated {
public:
    static constexpr size_t kUserIdSize = 128;

    ScoreClient();
    void clearScoreList();
    bool userIdEmpty() const { return userId[0] == '\0'; }

    std::string playerName;
    std::array<char, kUserIdSize> userId{};  // zero-terminated

private:
    bool listLoaded = false;
};

// Writes 15 characters from rand() draws and the tick count behind them into
// a cleared buffer of kUserIdSize bytes; 1.
int32_t makeUserId(std::array<char, ScoreClient::kUserIdSize>& buffer);

}  // namespace net
