#pragma once
// A race loaded by the race load over the demo data set (a copy for each
// test, which a test may damage first), and the helpers that run it.

#include <cstdint>
#include <vector>

#include "net/net_link.h"
#include "packbuild/scene_writer.h"
#include "packbuild/script_block_writer.h"
#include "race/race_session.h"
#include "support/demo_app_fixture.h"

namespace race_testing {

// The demo race scripts, or scenes, with track 1's replaced.
void writeScriptOfTrack1(testing_support::TempFolder& folder, const packbuild::ScriptBlockImage& script);
void writeSceneOfTrack1(testing_support::TempFolder& folder, const packbuild::SceneEntryData& scene);

// A link that keeps what the race sends and takes what a test delivers.
class RecordingLink : public net::NetLink {
public:
    struct Sent {
        std::vector<uint8_t> bytes;
        uint32_t peer = 0;
    };
    int32_t send(const uint8_t* data, uint32_t length, uint32_t peer) override {
        sent.push_back({std::vector<uint8_t>(data, data + length), peer});
        return 1;
    }
    // Bytes received from a peer, framed into the ring.
    void receive(const std::vector<uint8_t>& bytes, int32_t peer = 0) {
        splitLinkMessages(bytes.data(), static_cast<uint32_t>(bytes.size()), peer);
    }
    std::vector<Sent> sent;
};

struct RaceChoice {
    int32_t track = 1;
    int32_t car = 0;
    int32_t opponents = 7;
    int32_t laps = 3;
    int32_t mode = 0;
    uint32_t seed = 1;  // of the race random stream
};

class SessionFixture : public testing_support::DemoAppFixture {
protected:
    void SetUp() override;

    // The race set-up as a single-race menu leaves it.
    void setUp(const RaceChoice& choice);
    // The race load's step that makes the session: its result.
    int32_t loadRace(const RaceChoice& choice = {});
    race::RaceSession& race() { return *app().raceSession; }
    sim::Car& car(int32_t i) { return *race().carList[static_cast<size_t>(i)]; }
    // The race unloaded and freed, and the models it loaded with it.
    void unloadRace();
    // n updates of the race, as the race state runs them.
    void update(int n = 1);
    // Through the countdown: the race runs from the next update.
    void runCountdown();
    // A tap whose position the race reads.
    void tapAt(int32_t x, int32_t y);
};

}  // namespace race_testing
