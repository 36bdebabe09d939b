// The emulated radio: a rendezvous entry per radio, device searches over
// the entries, and RFCOMM channels that are TCP ports on 127.0.0.1.

#include "platform/bluetooth.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "platform/internal/bluetooth_sockets.h"
#include "platform/link_settings.h"
#include "platform/platform.h"
#include "platform/sockets.h"

namespace platform {

// Each open radio describes itself in one file in a shared folder, and other radios learn of it
// only by reading that folder. Binding a socket takes a channel number and a TCP port, registering
// a service writes that port into the radio's entry, and a connect reads the entry again to turn
// device and service class into a port. Searches walk the same entries, one new device per call. A
// process-wide table maps bound sockets back to their radio, so that closing one withdraws its
// channel and services. The table's mutex and a radio's mutex are taken one after the other, not
// nested, and code that changes a radio must keep it so.
class BluetoothRadio : public std::enable_shared_from_this<BluetoothRadio> {
public:
    BluetoothRadio(const BluetoothSettings& settings, uint16_t index);
    BluetoothRadio(const BluetoothRadio&) = delete;
    BluetoothRadio& operator=(const BluetoothRadio&) = delete;
    ~BluetoothRadio();

    // A socket bound to a channel, and the port behind it.
    struct Channel {
        uint8_t channel = 0;
        int32_t socket = kNoSocket;
        uint16_t port = 0;
    };

    // Writes the entry as the radio stands; false when it could not be.
    // With `mutex` held.
    bool writeEntry();

    // This and the const fields below are fixed at construction, so other threads read them
    // without the mutex.
    const uint32_t searchDelayMs;
    const std::string folder;
    const std::string entryFile;  // the entry's file name in the folder
    const BluetoothAddress address;
    const std::string name;

    std::mutex mutex;  // guards what follows
    // Set once by the constructor. While it is false no entry is written, so setRadioMode and
    // registerService report failure.
    bool folderReady = false;
    bool entryWritten = false;
    uint32_t mode = kRadioDiscoverable;
    std::vector<Channel> channels;
    std::vector<RendezvousService> services;
};

class DeviceSearch {
public:
    explicit DeviceSearch(std::shared_ptr<BluetoothRadio> r) : radio(std::move(r)) {}

    // Shared ownership keeps the radio alive for a step that is still running after its other
    // owners have let go.
    const std::shared_ptr<BluetoothRadio> radio;
    std::mutex mutex;  // guards what follows
    std::condition_variable wake;
    bool cancelled = false;
    // This is what moves the search on: each step reads the folder afresh and skips the names in
    // here.
    std::set<std::string> listed;  // entry files this search has listed
};

namespace {

constexpr size_t kMostNames = 4096;       // entry files a search or a connect looks at
constexpr size_t kMostEntries = 1024;     // of those, the entries it reads (in name order)
constexpr size_t kLongestEntryName = 64;  // a longer file name is not an entry
constexpr size_t kProcStatBytes = 4096;

struct Radios {
    std::mutex mutex;  // guards what follows
    std::shared_ptr<BluetoothRadio> local;
    // Keyed by socket number. The pointers are weak, so a socket left open does not keep its
    // radio, and the radio's entry, alive.
    std::map<int32_t, std::weak_ptr<BluetoothRadio>> boundSockets;
    uint16_t nextIndex = 0;
};

// Never destroyed: a socket may close while the program ends. This
// program's own radio is let go at exit, and its entry with it.
Radios& radios() {
    static Radios* r = new Radios();
    return *r;
}

std::string folderWithoutSlash(std::string folder) {
    // The size test leaves a bare "/" alone, while "/tmp/x//" becomes "/tmp/x". The slash has to
    // go because lstat on a path ending in one follows a symbolic link, and prepareFolder wants to
    // see the link itself.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// The folder, made if it is missing, a folder of this user's that only
// this user reads; false when it is anything else.
bool prepareFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Only the last part of the path is made, so a missing parent is a failure. A name that
    // already exists goes on to the checks below, since it may be a file or belong to someone
    // else.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link fails the directory test even when it points
    // to a folder.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    return (info.st_mode & 077) == 0 || chmod(folder.c_str(), 0700) == 0;
}

std::string addressText(const BluetoothAddress& address) {
    char text[16];
    // Bytes 5 down to 0 give twelve digits, highest first, so that file names sort by process
    // number and then by index. Bytes 6 and 7 are zero in every address made here and are left
    // out.
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", address[5], address[4], address[3], address[2],
                  address[1], address[0]);
    return text;
}

// 0A, the process number (pids stay below 2^22), the radio's index in the
// process; so the radios of one process list in the order they opened.
BluetoothAddress makeAddress(uint16_t index) {
    const uint32_t pid = static_cast<uint32_t>(getpid());
    // Lowest byte first. Index 1 in process 4660 (0x1234) gives 01 00 34 12 00 0A 00 00, which
    // addressText writes as 0A0012340001.
    return {static_cast<uint8_t>(index),
            static_cast<uint8_t>(index >> 8),
            static_cast<uint8_t>(pid),
            static_cast<uint8_t>(pid >> 8),
            static_cast<uint8_t>(pid >> 16),
            0x0A,
            0,
            0};
}

uint64_t ownStartTime() {
    // Read once per process. It stays 0 if the read fails, and liveEntries then takes the entry
    // for one left by another process unless the start time it reads is 0 too.
    static const uint64_t start = [] {
        uint64_t t = 0;
        bluetooth::processStartTime(static_cast<uint32_t>(getpid()), t);
        return t;
    }();
    return start;
}

struct ListedEntry {
    std::string file;
    RendezvousEntry entry;
};

bool isEntryFile(const std::string& name) {
    static const std::string kSuffix = ".entry";
    // The suffix alone is not a name, so ".entry" is refused, and so is anything else that begins
    // with a dot.
    return name.size() > kSuffix.size() && name.size() <= kLongestEntryName && name[0] != '.' &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// The entries of running processes, in file-name order.
std::vector<ListedEntry> liveEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    // bounded: a folder stuffed with files costs a search no more than this.
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (isEntryFile(name)) {
            names.push_back(name);
        }
        if (names.size() == kMostNames) {
            break;
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    // Cut after sorting, so of the names gathered the lowest are kept, whatever order the
    // directory gave them in.
    if (names.size() > kMostEntries) {
        names.resize(kMostEntries);
    }
    std::vector<ListedEntry> out;
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        ListedEntry listed{name, {}};
        uint64_t start = 0;
        // The order matters: the process number is known only once the entry has been parsed. A
        // process that ended without removing its entry fails the lookup, and if its number has
        // since been reused, the start times differ.
        if (readFile(folder + "/" + name, bytes, kRendezvousEntryBytes) == FileRead::Ok &&
            parseRendezvousEntry(bytes.data(), bytes.size(), listed.entry) &&
            bluetooth::processStartTime(listed.entry.pid, start) && start == listed.entry.startTime) {
            out.push_back(std::move(listed));
        }
    }
    return out;
}

}  // namespace

// The members are set in the order they are declared. A mode above the highest becomes
// discoverable, and a long name is cut to kDeviceNameBytes. A failed write is not reported here:
// the radio still exists and can search, but others do not find it.
BluetoothRadio::BluetoothRadio(const BluetoothSettings& settings, uint16_t index)
    : searchDelayMs(settings.searchDelayMs),
      folder(folderWithoutSlash(settings.folder.empty() ? defaultRendezvousFolder() : settings.folder)),
      entryFile(addressText(makeAddress(index)) + ".entry"),
      address(makeAddress(index)),
      name((settings.name.empty() ? hostName() : settings.name).substr(0, kDeviceNameBytes)),
      mode(settings.radioMode <= kRadioDiscoverable ? settings.radioMode : kRadioDiscoverable) {
    const std::lock_guard<std::mutex> lock(mutex);
    folderReady = prepareFolder(folder);
    writeEntry();
}

BluetoothRadio::~BluetoothRadio() {
    // The file name holds this process's number and the radio's index, so what is removed is this
    // radio's own entry.
    if (entryWritten) {
        unlink((folder + "/" + entryFile).c_str());
    }
}

bool BluetoothRadio::writeEntry() {
    if (!folderReady) {
        return false;
    }
    RendezvousEntry entry;
    entry.pid = static_cast<uint32_t>(getpid());
    entry.startTime = ownStartTime();
    entry.hasAddress = true;
    entry.address = address;
    entry.hasName = true;
    entry.name = name;
    entry.radioMode = mode;
    entry.services = services;
    const std::string text = formatRendezvousEntry(entry);
    if (!replaceFile(folder + "/" + entryFile, text.data(), text.size())) {
        return false;
    }
    // Stays true if a later write fails, so the destructor still removes the file that was written
    // before.
    entryWritten = true;
    return true;
}

namespace bluetooth {

bool processStartTime(uint32_t pid, uint64_t& startTime) {
    if (pid == 0) {
        return false;
    }
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[kProcStatBytes];
    size_t size = 0;
    for (;;) {
        // One byte is held back, so at most 4095 are read. That need not be the whole file, only
        // enough to reach the start time.
        const ssize_t n = read(fd, buffer + size, sizeof buffer - 1 - size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        size += static_cast<size_t>(n);
        if (size == sizeof buffer - 1) {
            break;
        }
    }
    close(fd);
    const std::string text(buffer, size);
    // The name in parentheses may hold anything; the fields follow its last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::vector<std::string> fields;
    size_t at = close + 1;
    // Runs of spaces count as one gap, and reading stops at the twentieth field. For "12 (a) b) S
    // 1 ..." the first field is "S".
    while (at < text.size() && fields.size() < 20) {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) {
            fields.push_back(text.substr(at, end - at));
        }
        at = end;
    }
    // The state first, the start time the twentieth field after the name.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") {
        return false;
    }
    char* end = nullptr;
    startTime = std::strtoull(fields[19].c_str(), &end, 10);
    // True only if the field held at least one digit and nothing after the digits.
    return end != fields[19].c_str() && *end == '\0';
}

void socketClosing(int32_t socket) {
    // Declared ahead of the lock on its mutex so that it is released after it. If this is the last
    // reference, the radio must not be destroyed while its mutex is held.
    std::shared_ptr<BluetoothRadio> radio;
    {
        Radios& r = radios();
        const std::lock_guard<std::mutex> lock(r.mutex);
        const auto it = r.boundSockets.find(socket);
        // A socket that was not bound to a channel has nothing to withdraw.
        if (it == r.boundSockets.end()) {
            return;
        }
        radio = it->second.lock();
        // Removed even when the radio is gone, because the system may give the same number to a
        // new socket, which must not inherit this channel.
        r.boundSockets.erase(it);
    }
    if (radio == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> lock(radio->mutex);
    const auto channel = std::find_if(radio->channels.begin(), radio->channels.end(),
                                      [&](const BluetoothRadio::Channel& c) { return c.socket == socket; });
    if (channel == radio->channels.end()) {
        return;
    }
    const uint8_t number = channel->channel;
    radio->channels.erase(channel);
    // A service cannot outlive its channel. Rewriting the entry afterwards stops others from being
    // sent to a port that is closing.
    std::erase_if(radio->services, [&](const RendezvousService& s) { return s.channel == number; });
    radio->writeEntry();
}

void dropLocalRadio() {
    // Declared before the lock, so the radio is let go after the mutex is released and its file is
    // removed outside the lock.
    std::shared_ptr<BluetoothRadio> old;
    Radios& r = radios();
    const std::lock_guard<std::mutex> lock(r.mutex);
    old.swap(r.local);
}

}  // namespace bluetooth

BluetoothSettings bluetoothSettings() {
    const LinkSettings s = linkSettings();
    return {rendezvousFolder(s), s.deviceName, s.radioMode, s.searchDelayMs};
}

std::shared_ptr<BluetoothRadio> openRadio(const BluetoothSettings& settings) {
    uint16_t index = 0;
    {
        Radios& r = radios();
        const std::lock_guard<std::mutex> lock(r.mutex);
        // Only the number is taken under the lock; the radio, which touches the disk, is built
        // after it is released.
        index = r.nextIndex++;
    }
    return std::make_shared<BluetoothRadio>(settings, index);
}

std::shared_ptr<BluetoothRadio> localRadio() {
    Radios& r = radios();
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        if (r.local != nullptr) {
            return r.local;
        }
    }
    static const bool dropAtExit = std::atexit(bluetooth::dropLocalRadio) == 0;
    (void)dropAtExit;
    // openRadio locks the same mutex, which is not recursive, so it has to be called with the
    // mutex free. Two threads may therefore both open a radio here: the first to store its own
    // wins, and the other's is dropped along with its entry.
    std::shared_ptr<BluetoothRadio> radio = openRadio(bluetoothSettings());
    const std::lock_guard<std::mutex> lock(r.mutex);
    if (r.local == nullptr) {
        r.local = radio;
    }
    return r.local;
}

BluetoothAddress radioAddress(const BluetoothRadio& radio) {
    return radio.address;
}

int32_t queryRadioMode(BluetoothRadio& radio, uint32_t& mode) {
    const std::lock_guard<std::mutex> lock(radio.mutex);
    mode = radio.mode;
    return 0;
}

int32_t setRadioMode(BluetoothRadio& radio, uint32_t mode) {
    if (mode > kRadioDiscoverable) {
        return -1;
    }
    const std::lock_guard<std::mutex> lock(radio.mutex);
    // The mode changes in memory even when the entry cannot be written and -1 is returned.
    radio.mode = mode;
    return radio.writeEntry() ? 0 : -1;
}

int32_t openRfcommSocket(BluetoothRadio& radio) {
    uint32_t mode = kRadioOff;
    queryRadioMode(radio, mode);
    if (mode == kRadioOff) {
        setLastSocketError(ENETDOWN);
        return kNoSocket;
    }
    return openStreamSocket();
}

int32_t bindAnyChannel(BluetoothRadio& radio, int32_t socket, uint8_t& channel) {
    Ipv4Endpoint local;
    // Port 0 lets the system choose, and socketName reads back the port it chose.
    if (bindSocket(socket, {kLoopback, 0}) != 0 || socketName(socket, local) != 0) {
        return -1;
    }
    {
        const std::lock_guard<std::mutex> lock(radio.mutex);
        uint8_t free = 0;
        // Takes the lowest free channel: with 1 and 2 in use the result is 3. Zero means none was
        // found, which is why counting starts at 1.
        for (uint8_t c = 1; c <= kHighestChannel && free == 0; ++c) {
            const bool taken = std::any_of(radio.channels.begin(), radio.channels.end(),
                                           [&](const BluetoothRadio::Channel& b) { return b.channel == c; });
            free = taken ? 0 : c;
        }
        if (free == 0) {
            setLastSocketError(EADDRINUSE);
            return -1;
        }
        radio.channels.push_back({free, socket, local.port});
        channel = free;
    }
    Radios& r = radios();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // weak_from_this yields a usable pointer only for a radio owned by a shared_ptr, as openRadio
    // makes them. Without this line socketClosing would not find the channel to free.
    r.boundSockets[socket] = radio.weak_from_this();
    return 0;
}

int32_t registerService(BluetoothRadio& radio, const ServiceClass& serviceClass, uint8_t channel) {
    const std::lock_guard<std::mutex> lock(radio.mutex);
    // The channel must have come from bindAnyChannel on this same radio, since the port to publish
    // is looked up from it.
    const auto bound = std::find_if(radio.channels.begin(), radio.channels.end(),
                                    [&](const BluetoothRadio::Channel& c) { return c.channel == channel; });
    if (bound == radio.channels.end()) {
        setLastSocketError(EINVAL);
        return -1;
    }
    // Kept so that a failed write leaves the list as it was, including a registration of the same
    // class that the next step removes.
    const std::vector<RendezvousService> before = radio.services;
    std::erase_if(radio.services, [&](const RendezvousService& s) { return s.serviceClass == serviceClass; });
    radio.services.push_back({serviceClass, channel, bound->port});
    if (!radio.writeEntry()) {
        radio.services = before;
        setLastSocketError(EACCES);
        return -1;
    }
    return 0;
}

int32_t connectRfcomm(BluetoothRadio& radio, int32_t socket, const BluetoothAddress& device,
                      const ServiceClass& serviceClass, uint32_t waitMs) {
    uint32_t mode = kRadioOff;
    queryRadioMode(radio, mode);
    if (mode == kRadioOff) {
        setLastSocketError(ENETDOWN);
        return -1;
    }
    // The folder is read again here, so the port is the one published now and not one remembered
    // from a search.
    for (const ListedEntry& listed : liveEntries(radio.folder)) {
        const RendezvousEntry& e = listed.entry;
        // A device need only have its radio on. One that is not discoverable is missing from
        // searches but can still be reached by its address.
        if (!e.hasAddress || e.address != device || e.radioMode == kRadioOff) {
            continue;
        }
        for (const RendezvousService& s : e.services) {
            if (s.serviceClass == serviceClass) {
                // The first match decides: if this connection fails, no other entry is tried.
                return connectSocket(socket, {kLoopback, s.port}, waitMs);
            }
        }
    }
    setLastSocketError(ECONNREFUSED);
    return -1;
}

int32_t beginDeviceSearch(const std::shared_ptr<BluetoothRadio>& radio, std::shared_ptr<DeviceSearch>& search) {
    uint32_t mode = kRadioOff;
    if (radio == nullptr) {
        return kSearchFailed;
    }
    queryRadioMode(*radio, mode);
    if (mode == kRadioOff) {
        return kRadioIsOff;
    }
    // Nothing is read from the folder yet, and on the failures above the caller's pointer is left
    // as it was.
    search = std::make_shared<DeviceSearch>(radio);
    return 0;
}

int32_t nextDevice(DeviceSearch& search, FoundDevice& found) {
    found = FoundDevice{};
    BluetoothRadio& radio = *search.radio;
    {
        std::unique_lock<std::mutex> lock(search.mutex);
        // Every step waits this long unless it is cancelled. The condition is tested before
        // sleeping, so a cancel that came earlier ends the step at once.
        search.wake.wait_for(lock, std::chrono::milliseconds(radio.searchDelayMs), [&] { return search.cancelled; });
        if (search.cancelled) {
            return kSearchNoMore;
        }
    }
    uint32_t mode = kRadioOff;
    queryRadioMode(radio, mode);
    if (mode == kRadioOff) {
        return kRadioIsOff;
    }
    for (ListedEntry& listed : liveEntries(radio.folder)) {
        const RendezvousEntry& e = listed.entry;
        // Only this radio is left out, by file name and by address. Other radios of the same
        // process are listed.
        if (e.radioMode != kRadioDiscoverable || listed.file == radio.entryFile ||
            (e.hasAddress && e.address == radio.address)) {
            continue;
        }
        const std::lock_guard<std::mutex> lock(search.mutex);
        // Checked again because the folder was read without the lock, and a cancel may have come
        // meanwhile. It ends like a search that has run out, with the result still empty.
        if (search.cancelled) {
            return kSearchNoMore;
        }
        // With entries A and B, the first step returns A, the second skips A and returns B, and
        // the third returns kSearchNoMore. An entry that appears between steps is still found,
        // wherever its name sorts.
        if (!search.listed.insert(listed.file).second) {
            continue;
        }
        found.hasName = e.hasName;
        found.name = e.name;
        found.hasAddress = e.hasAddress;
        found.address = e.address;
        return 0;
    }
    return kSearchNoMore;
}

void cancelDeviceSearch(DeviceSearch& search) {
    {
        const std::lock_guard<std::mutex> lock(search.mutex);
        // Set under the mutex so that a step between testing the flag and falling asleep cannot
        // miss the wake-up. It is not cleared again, so a new search needs a new object.
        search.cancelled = true;
    }
    search.wake.notify_all();
}

}  // namespace platform
