#pragma once
// Where the two-player links meet their peers: the ports and the discovery
// address of the local-network link, and the emulated Bluetooth radio with
// its rendezvous folder. Each value comes from the environment at first use
// (the variable named beside it; a value that does not parse keeps the
// default); the headless runner and the tests set them directly.

#include <cstdint>
#include <string>

namespace platform {

struct LinkSettings {
    // OSTRAVEL_LINK=socket: the lobby builds the local-network link in place
    // of the Bluetooth one.
    bool socketLink = false;
    uint16_t gamePort = 7890;       // OSTRAVEL_GAME_PORT: the game's TCP connection
    uint16_t discoveryPort = 7891;  // OSTRAVEL_DISCOVERY_PORT: UDP probes and replies
    // OSTRAVEL_DISCOVERY_ADDRESS: where probes are broadcast. A broadcast to
    // 255.255.255.255 leaves this machine; 127.255.255.255 keeps to it.
    std::string discoveryAddress = "255.255.255.255";
    // OSTRAVEL_BLUETOOTH_FOLDER: where the running games keep their
    // rendezvous entries; empty: defaultRendezvousFolder().
    std::string rendezvousFolder;
    // OSTRAVEL_DEVICE_NAME: this handset's name, as its host name and its
    // radio report it; empty: the machine's host name.
    std::string deviceName;
    // OSTRAVEL_RADIO_MODE: the radio's mode at start, kRadioOff (0),
    // kRadioConnectable (1) or kRadioDiscoverable (2).
    uint32_t radioMode = 2;
    // OSTRAVEL_SEARCH_DELAY: milliseconds that one step of a device search
    // takes, as the radio's inquiry would.
    uint32_t searchDelayMs = 1000;
};

// A copy: the settings may change while a link keeps the values it began with.
LinkSettings linkSettings();
void setLinkSettings(const LinkSettings& settings);
// Back to the environment's values.
void resetLinkSettings();

// $XDG_RUNTIME_DIR/ostravel-bluetooth, or /tmp/ostravel-bluetooth-UID where
// there is no runtime folder.
std::string defaultRendezvousFolder();
// The folder the settings name, or the default.
std::string rendezvousFolder(const LinkSettings& settings);

}  // namespace platform
