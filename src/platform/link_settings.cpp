// The links' settings: the environment's values, until someone sets them.

#include "platform/link_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Unset, empty, out-of-range and partly numeric text such as 7890x all give no value, so the
// caller's default stands. The range is checked before the cast narrows the value; on overflow
// strtoull answers its largest value, which is above each limit used here.
std::optional<uint32_t> numberFrom(const char* name, uint32_t low, uint32_t high) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || text[0] == '-' || value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string textFrom(const char* name, const std::string& fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::string(text) : fallback;
}

LinkSettings fromEnvironment() {
    LinkSettings s;
    const char* kind = std::getenv("OSTRAVEL_LINK");
    s.socketLink = kind != nullptr && std::string(kind) == "socket";
    // The upper limit of 65535 keeps the cast to 16 bits from cutting the port short.
    s.gamePort = static_cast<uint16_t>(numberFrom("OSTRAVEL_GAME_PORT", 1, 65535).value_or(s.gamePort));
    s.discoveryPort = static_cast<uint16_t>(numberFrom("OSTRAVEL_DISCOVERY_PORT", 1, 65535).value_or(s.discoveryPort));
    s.discoveryAddress = textFrom("OSTRAVEL_DISCOVERY_ADDRESS", s.discoveryAddress);
    s.rendezvousFolder = textFrom("OSTRAVEL_BLUETOOTH_FOLDER", "");
    s.deviceName = textFrom("OSTRAVEL_DEVICE_NAME", "");
    s.radioMode = numberFrom("OSTRAVEL_RADIO_MODE", 0, 2).value_or(s.radioMode);
    s.searchDelayMs = numberFrom("OSTRAVEL_SEARCH_DELAY", 0, 60000).value_or(s.searchDelayMs);
    return s;
}

// Empty settings mean that the environment has not been read since the start or the last reset;
// the mutex guards that state.
struct SettingsState {
    std::mutex mutex;
    std::optional<LinkSettings> settings;
};

SettingsState& settingsState() {
    static SettingsState state;
    return state;
}

}  // namespace

LinkSettings linkSettings() {
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.settings) {
        state.settings = fromEnvironment();
    }
    return *state.settings;
}

// Replaces the whole set, so a caller changing one field should start from linkSettings(). Set
// before the first read, it keeps the environment from being consulted until a reset.
void setLinkSettings(const LinkSettings& settings) {
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.settings = settings;
}

void resetLinkSettings() {
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.settings.reset();
}

std::string defaultRendezvousFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path counts: a relative one would depend on each game's working folder. The
    // user id in the fallback keeps users apart in the shared /tmp.
    if (runtime != nullptr && runtime[0] == '/') {
        return std::string(runtime) + "/ostravel-bluetooth";
    }
    return "/tmp/ostravel-bluetooth-" + std::to_string(getuid());
}

std::string rendezvousFolder(const LinkSettings& settings) {
    return settings.rendezvousFolder.empty() ? defaultRendezvousFolder() : settings.rendezvousFolder;
}

}  // namespace platform
