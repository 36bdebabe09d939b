/*
 * Runs the score service as a child process and learns its port from the first line it prints,
 * read through a pipe. The constructor returns once that line has come or the wait has failed, and
 * a failure leaves no child behind. Stopping, killing and destruction share one routine that
 * signals the child and reaps it.
 */
#include "common/score_service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "net/score_service_settings.h"

namespace tools {
namespace {

constexpr std::string_view kListening = "score service: listening on 127.0.0.1:";

// Reads what the child prints until its first line is complete or the time
// is up; the line without its line break, or empty.
std::string firstLine(int fd, std::chrono::milliseconds limit) {
    // One deadline covers the whole line, so output that trickles in cannot extend the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string line;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            // A timeout or an interrupted poll goes back to the deadline check.
            continue;
        }
        char chunk[256];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            // Zero means that each write end is closed, as when the child has exited.
            return {};
        }
        line.append(chunk, static_cast<size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

}  // namespace

ScoreServiceProcess::ScoreServiceProcess(const Options& options) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> args = {OSTRAVEL_PYTHON3, OSTRAVEL_SCORE_SERVICE, "--port", std::to_string(options.port),
                                     "--db",           options.database};
    if (options.testShapes) {
        args.emplace_back("--test-shapes");
    }
    if (options.quiet) {
        args.emplace_back("--quiet");
    }
    // These pointers reach into args, which must not change from here until execv.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const int log = open(options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t child = fork();
    if (child == 0) {
        // The copy on descriptor 1 lacks the close-on-exec flag, so it alone outlives execv.
        dup2(out[1], 1);
        if (log >= 0) {
            dup2(log, 2);
        }
        execv(argv[0], argv.data());
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent.
        _exit(127);
    }
    // While the parent held this end, a dead child would never show as end of file.
    close(out[1]);
    if (log >= 0) {
        close(log);
    }
    if (child < 0) {
        close(out[0]);
        return;
    }
    pid = child;
    const std::string line = firstLine(out[0], std::chrono::seconds(10));
    close(out[0]);
    // An empty line fails here too; kill() resets pid, so running() turns false.
    if (line.compare(0, kListening.size(), kListening) != 0) {
        kill();
        return;
    }
    listeningPort = static_cast<uint16_t>(std::atoi(line.c_str() + kListening.size()));
}

ScoreServiceProcess::~ScoreServiceProcess() {
    stop();
}

std::string ScoreServiceProcess::servicePath() {
    const std::string_view url = net::kScoreServiceUrl;
    const size_t host = url.find("://");
    return std::string(url.substr(url.find('/', host == std::string_view::npos ? 0 : host + 3)));
}

std::string ScoreServiceProcess::serverFileText(const std::string& path) const {
    return "127.0.0.1:" + std::to_string(listeningPort) + " " + path + "\n";
}

void ScoreServiceProcess::stop() {
    end(SIGTERM);
}

void ScoreServiceProcess::kill() {
    end(SIGKILL);
}

void ScoreServiceProcess::end(int signal) {
    // Makes a repeated call harmless, and keeps -1 from ::kill, where it would address every
    // process it may signal.
    if (pid <= 0) {
        return;
    }
    ::kill(pid, signal);
    // A service that does not end when asked within five seconds is ended.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once reaped, the number may pass to another process, so it is forgotten.
    pid = -1;
}

}  // namespace tools
