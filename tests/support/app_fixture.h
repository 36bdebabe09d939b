#pragma once
// A running application object on the headless backend, without the window
// and the main loop, and states that record what is done to them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_reset.h"
#include "core/game_app.h"
#include "core/game_state.h"

namespace testing_support {

// Puts every program-wide record back to its start.
using tools::resetProgramState;

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    core::GameApp& app() { return *app_; }

private:
    core::GameApp* app_ = nullptr;
};

// A state that appends "<name>.<operation>" to a shared log.
class LoggingState : public core::GameState {
public:
    LoggingState(core::GameApp& app, std::vector<std::string>& log, std::string name, int32_t kind = 0)
        : GameState(app), log(log), name(std::move(name)), kind(kind) {}
    ~LoggingState() override { record("delete"); }

    bool isKind(int32_t k) const override { return kind != 0 && k == kind; }
    int32_t enter() override {
        record("enter");
        return 0;
    }
    void leave() override { record("leave"); }
    void update() override { record("update"); }
    void draw() override { record("draw"); }
    void resume() override { record("resume"); }
    void onCommand(int32_t id, int32_t) override { record("command" + std::to_string(id)); }

    void record(const std::string& what) { log.push_back(name + "." + what); }

    std::vector<std::string>& log;
    std::string name;
    int32_t kind;
};

}  // namespace testing_support
