#include "net/score_client.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace net {

ScoreClient::ScoreClient() = default;

void ScoreClient::clearScoreList() {
    listLoaded = false;
}

int32_t makeUserId(std::array<char, ScoreClient::kUserIdSize>& buffer) {
    for (int i = 0; i < 15; ++i) {
        const auto r = static_cast<int8_t>(std::rand());  // the draw taken as a signed byte
        buffer[i] = r >= 0 ? static_cast<char>('a' + r % 25) : static_cast<char>('0' + (-r) % 9);
    }
    std::snprintf(buffer.data() + 15, buffer.size() - 15, "%u", static_cast<unsigned>(platform::tickCount()));
    return 1;
}

}  // namespace net
