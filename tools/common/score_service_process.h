#pragma once
// Our score service (tools/scoreservice/score_service.py) as a child
// process on a loopback port, for the tests and the benchmarks.

#include <cstdint>
#include <string>

namespace tools {

class ScoreServiceProcess {
public:
    struct Options {
        std::string database;  // the database file
        std::string log;       // where its log (stderr) goes
        uint16_t port = 0;     // 0: a free port, chosen by the system
        bool testShapes = false;
        bool quiet = false;
    };

    // Starts the service and waits until it listens (at most ten seconds);
    // running() says whether it does.
    explicit ScoreServiceProcess(const Options& options);
    ScoreServiceProcess(const ScoreServiceProcess&) = delete;
    ScoreServiceProcess& operator=(const ScoreServiceProcess&) = delete;
    // Stops it, as stop() does.
    ~ScoreServiceProcess();

    bool running() const { return pid > 0; }
    uint16_t port() const { return listeningPort; }
    // The "server" file's text that sends the game's requests to `path` here.
    std::string serverFileText(const std::string& path) const;
    // The path the game's requests go to.
    static std::string servicePath();

    // Asks it to end (SIGTERM) and waits for it.
    void stop();
    // Ends it at once (SIGKILL), whatever it is doing, and waits for it.
    void kill();

private:
    void end(int signal);

    int pid = -1;
    uint16_t listeningPort = 0;
};

}  // namespace tools
