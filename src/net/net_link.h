#pragma once
// The two-player link, as the frame tick sees it.

#include <cstdint>

namespace net {

class NetLink {
public:
    virtual ~NetLink() = default;
    // Once per tick while a link exists, before the states' events.
    virtual void update() = 0;

    bool isHost = false;  // this handset hosts the link
};

}  // namespace net
