// The emulator: the virtual mouse behind one hidraw node served through FUSE, with the files opened on it.
#pragma once
#define FUSE_USE_VERSION 35

#include "adapters/sim/virtual_mouse_model.h"
#include "hidraw-emu/options.h"

#include <fuse_lowlevel.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hidraw_emu {

constexpr fuse_ino_t ROOT_INO = FUSE_ROOT_ID;

// One open of the node. A file opened before an unplug stays dead: parked
// reads end with EIO, every later call with ENODEV.
struct OpenFile {
    fuse_ino_t ino = 0;
    bool dead = false;
    std::deque<std::vector<uint8_t>> queued;
    std::deque<fuse_req_t> parkedReads;
    fuse_pollhandle* pollHandle = nullptr;
};

// Replies and notifications collected under the lock and sent after it, so
// that no write to /dev/fuse ever happens while the lock is held.
struct Outbox {
    std::vector<std::pair<fuse_req_t, std::vector<uint8_t>>> data;
    std::vector<std::pair<fuse_req_t, int>> errors;
    std::vector<fuse_pollhandle*> polls;

    void Send();
};

class Emulator {
public:
    explicit Emulator(const Options& options);

    VirtualMouseModel& Model() { return m_model; }

    std::string HandleCommand(const std::string& line);

    void CreateLink();
    void RemoveLink();

    // ------------------------------------------------------------ FUSE ops

    void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name);
    void GetAttr(fuse_req_t req, fuse_ino_t ino);
    void ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset);
    void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi);
    void Release(fuse_req_t req, fuse_file_info* fi);
    void Read(fuse_req_t req, size_t size, fuse_file_info* fi);
    void Write(fuse_req_t req, size_t size, fuse_file_info* fi);
    void Poll(fuse_req_t req, fuse_file_info* fi, fuse_pollhandle* ph);
    void Ioctl(fuse_req_t req, unsigned int cmd, fuse_file_info* fi, unsigned flags, const void* inBuf, size_t inSize,
        size_t outSize);

    static void Interrupted(fuse_req_t req, void* data);

    void Shutdown();

private:
    void FillAttr(fuse_ino_t ino, struct stat& attr);
    bool IsCurrentNode(fuse_ino_t ino);
    bool IsLive(uint64_t handle);
    void Deliver(const std::vector<uint8_t>& report);
    void UnplugNode();
    void PlugNode();
    std::string LogLine();

    const Options m_options;
    VirtualMouseModel m_model;
    const std::vector<uint8_t> m_descriptor;

    std::mutex m_mutex;
    bool m_plugged = true;
    fuse_ino_t m_nodeIno = ROOT_INO + 1;
    uint64_t m_lastHandle = 0;
    std::map<uint64_t, OpenFile> m_files;
    std::map<fuse_req_t, size_t> m_readSizes;
    std::map<uint8_t, std::vector<uint8_t>> m_lastFeature;
};

// The low-level FUSE operations, each handed to the Emulator the session was made with.
const fuse_lowlevel_ops& FuseOperations();

}  // namespace hidraw_emu
