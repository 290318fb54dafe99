// The FUSE operations on the folder and its one node: lookups, opens, reads that park until a report comes,
// polls and interrupts.
#include "hidraw-emu/emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace hidraw_emu {

// Answers the kernel's requests for a folder holding at most one file, the emulated node, and
// forwards each FUSE callback to the Emulator stored as the session's user data. Open gives every
// opened file a handle whose entry in m_files holds its queued reports, parked reads and poll
// handle; Read, Poll, Write and Release find the file again through it. A read with nothing to
// return is parked unanswered until a report, an interrupt, a release or a shutdown settles it.
// State shared with other threads is touched under m_mutex, and replies go out after the lock is
// released.
void Emulator::Lookup(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    fuse_ino_t ino = 0;
    {
        std::lock_guard lock(m_mutex);
        if (parent == ROOT_INO && m_plugged && m_options.node == name) {
            ino = m_nodeIno;
        }
    }
    if (ino == 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    fuse_entry_param entry{};
    entry.ino = ino;
    // No caching: an unplugged node must vanish at once.
    entry.attr_timeout = 0;
    entry.entry_timeout = 0;
    FillAttr(ino, entry.attr);
    fuse_reply_entry(req, &entry);
}

// The root exists even while the mouse is unplugged; a node number that is no longer current gets
// ENOENT. The zero timeout in the reply makes the kernel ask again instead of trusting old
// attributes.
void Emulator::GetAttr(fuse_req_t req, fuse_ino_t ino)
{
    if (ino != ROOT_INO && !IsCurrentNode(ino)) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    struct stat attr { };
    FillAttr(ino, attr);
    fuse_reply_attr(req, &attr, 0);
}

// The offset is the index of the next entry to send. With the node plugged in there are three
// entries, so offset 2 resumes at the node and offset 3 yields an empty reply, which tells the
// kernel the listing is finished.
void Emulator::ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset)
{
    if (ino != ROOT_INO) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    std::vector<std::pair<std::string, fuse_ino_t>> entries = {{".", ROOT_INO}, {"..", ROOT_INO}};
    {
        std::lock_guard lock(m_mutex);
        if (m_plugged) {
            entries.emplace_back(m_options.node, m_nodeIno);
        }
    }
    std::vector<char> buffer(size);
    size_t used = 0;
    for (size_t i = static_cast<size_t>(std::max<off_t>(offset, 0)); i < entries.size(); ++i) {
        struct stat attr { };
        attr.st_ino = entries[i].second;
        attr.st_mode = entries[i].second == ROOT_INO ? S_IFDIR : S_IFREG;
        const size_t need = fuse_add_direntry(
            req, buffer.data() + used, size - used, entries[i].first.c_str(), &attr, static_cast<off_t>(i + 1));
        // fuse_add_direntry returns the space an entry needs even when it did not fit and was not
        // written, so the loop stops here and the kernel asks for that entry again with its
        // offset.
        if (need > size - used) {
            break;
        }
        used += need;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void Emulator::Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi)
{
    if (ino == ROOT_INO) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    // The access mode is a field of two bits, not a flag, so it is masked before comparing; this
    // refuses both write-only and read-write opens.
    if (m_options.denyWrite && (fi->flags & O_ACCMODE) != O_RDONLY) {
        fuse_reply_err(req, EACCES);
        return;
    }
    uint64_t handle = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_plugged || ino != m_nodeIno) {
            handle = 0;
        } else {
            // Counting up before use makes the first handle 1, which leaves 0 free to mean that
            // the open failed. Handles are not reused, so a closed file's number cannot lead to a
            // newer one.
            handle = ++m_lastHandle;
            m_files[handle].ino = ino;
        }
    }
    if (handle == 0) {
        fuse_reply_err(req, ENODEV);
        return;
    }
    fi->fh = handle;
    // Without direct_io the kernel's page cache answers reads with 0
    // bytes at once instead of asking us.
    fi->direct_io = 1;
    fi->nonseekable = 1;
    fi->keep_cache = 0;
    fuse_reply_open(req, fi);
}

void Emulator::Release(fuse_req_t req, fuse_file_info* fi)
{
    Outbox out;
    fuse_pollhandle* pollHandle = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_files.find(fi->fh);
        if (it != m_files.end()) {
            // Every request must be answered exactly once, so reads still parked on this file are
            // collected before its entry is erased and end with EIO.
            for (fuse_req_t parked : it->second.parkedReads) {
                out.errors.emplace_back(parked, EIO);
            }
            pollHandle = it->second.pollHandle;
            m_files.erase(it);
        }
    }
    out.Send();
    if (pollHandle != nullptr) {
        fuse_pollhandle_destroy(pollHandle);
    }
    fuse_reply_err(req, 0);
}

void Emulator::Read(fuse_req_t req, size_t size, fuse_file_info* fi)
{
    // A read that is interrupted before it is parked must not be parked;
    // the session runs on one thread, so nothing can interrupt between
    // this registration and the check below.
    fuse_req_interrupt_func(req, &Emulator::Interrupted, this);
    std::vector<uint8_t> report;
    int error = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_files.find(fi->fh);
        if (it == m_files.end() || it->second.dead) {
            error = ENODEV;
        } else if (!it->second.queued.empty()) {
            report = std::move(it->second.queued.front());
            it->second.queued.pop_front();
            // One read takes one whole report. An 8-byte report read with size 64 returns 8 bytes;
            // with size 4 it returns 4 and the rest is lost, because the report has already left
            // the queue.
            report.resize(std::min(report.size(), size));
        } else if (fi->flags & O_NONBLOCK) {
            error = EAGAIN;
        } else if (fuse_req_interrupted(req)) {
            error = EINTR;
        } else {
            // From here the request belongs to the parked list and may be answered by another
            // thread once the lock is released, so this call returns without touching it again.
            // Its size is kept for the later reply.
            it->second.parkedReads.push_back(req);
            m_readSizes[req] = size;
            return;
        }
    }
    if (error != 0) {
        fuse_reply_err(req, error);
    } else {
        fuse_reply_buf(req, reinterpret_cast<const char*>(report.data()), report.size());
    }
}

void Emulator::Write(fuse_req_t req, size_t size, fuse_file_info* fi)
{
    // The mouse has no output reports; the kernel's answer for a report
    // the device refuses is EPIPE.
    (void)size;
    fuse_reply_err(req, IsLive(fi->fh) ? EPIPE : ENODEV);
}

void Emulator::Poll(fuse_req_t req, fuse_file_info* fi, fuse_pollhandle* ph)
{
    unsigned revents = 0;
    fuse_pollhandle* old = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_files.find(fi->fh);
        if (it == m_files.end() || it->second.dead) {
            revents = POLLERR | POLLHUP;
            old = ph;  // nothing will ever wake this one
        } else {
            revents = POLLOUT | (it->second.queued.empty() ? 0 : POLLIN);
            if (ph != nullptr) {
                // A file keeps one poll handle, the newest. The one it replaces is destroyed after
                // the lock is released.
                old = it->second.pollHandle;
                it->second.pollHandle = ph;
            }
        }
    }
    if (old != nullptr) {
        fuse_pollhandle_destroy(old);
    }
    fuse_reply_poll(req, revents);
}

void Emulator::Interrupted(fuse_req_t req, void* data)
{
    auto* self = static_cast<Emulator*>(data);
    bool found = false;
    {
        std::lock_guard lock(self->m_mutex);
        for (auto& [handle, file] : self->m_files) {
            auto it = std::find(file.parkedReads.begin(), file.parkedReads.end(), req);
            if (it != file.parkedReads.end()) {
                file.parkedReads.erase(it);
                self->m_readSizes.erase(req);
                found = true;
                break;
            }
        }
    }
    // Whoever takes a parked read out of its list answers it.
    if (found) {
        fuse_reply_err(req, EINTR);
    }
}

// Ends all parked reads with EIO. main calls it after the session loop has ended but before the
// session is destroyed, while the requests can still be answered.
void Emulator::Shutdown()
{
    Outbox out;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [handle, file] : m_files) {
            for (fuse_req_t parked : file.parkedReads) {
                out.errors.emplace_back(parked, EIO);
            }
            // Emptying the list under the lock keeps a later interrupt from finding a request that
            // is about to be answered here.
            file.parkedReads.clear();
        }
        m_readSizes.clear();
    }
    out.Send();
}

// Expects a zeroed struct: fields not set here, such as the size, keep the caller's value. It
// takes no lock, as it reads no shared state.
void Emulator::FillAttr(fuse_ino_t ino, struct stat& attr)
{
    attr.st_ino = ino;
    attr.st_uid = getuid();
    attr.st_gid = getgid();
    if (ino == ROOT_INO) {
        attr.st_mode = S_IFDIR | 0755;
        attr.st_nlink = 2;
    } else {
        // A regular file: FUSE forwards the hidraw ioctls of one
        // without special mount options, a device node it would not.
        attr.st_mode = S_IFREG | 0666;
        attr.st_nlink = 1;
    }
}

// Takes m_mutex itself, which is not recursive, so it must not be called with the lock held. The
// same goes for IsLive.
bool Emulator::IsCurrentNode(fuse_ino_t ino)
{
    std::lock_guard lock(m_mutex);
    return m_plugged && ino == m_nodeIno;
}

bool Emulator::IsLive(uint64_t handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_files.find(handle);
    return it != m_files.end() && !it->second.dead;
}

namespace {

Emulator& Emu(fuse_req_t req)
{
    return *static_cast<Emulator*>(fuse_req_userdata(req));
}

// Captureless lambdas convert to the plain function pointers libfuse expects. Operations not
// assigned stay null and get the library's default handling.
const fuse_lowlevel_ops kOps = [] {
    fuse_lowlevel_ops ops{};
    ops.lookup = [](fuse_req_t req, fuse_ino_t parent, const char* name) { Emu(req).Lookup(req, parent, name); };
    ops.getattr = [](fuse_req_t req, fuse_ino_t ino, fuse_file_info*) { Emu(req).GetAttr(req, ino); };
    ops.readdir = [](fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
        Emu(req).ReadDir(req, ino, size, offset);
    };
    ops.open = [](fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) { Emu(req).Open(req, ino, fi); };
    ops.release = [](fuse_req_t req, fuse_ino_t, fuse_file_info* fi) { Emu(req).Release(req, fi); };
    ops.read = [](fuse_req_t req, fuse_ino_t, size_t size, off_t, fuse_file_info* fi) { Emu(req).Read(req, size, fi); };
    ops.write = [](fuse_req_t req, fuse_ino_t, const char*, size_t size, off_t, fuse_file_info* fi) {
        Emu(req).Write(req, size, fi);
    };
    ops.poll = [](fuse_req_t req, fuse_ino_t, fuse_file_info* fi, fuse_pollhandle* ph) { Emu(req).Poll(req, fi, ph); };
    ops.ioctl
        = [](fuse_req_t req, fuse_ino_t, unsigned int cmd, void*, fuse_file_info* fi, unsigned flags, const void* inBuf,
              size_t inSize, size_t outSize) { Emu(req).Ioctl(req, cmd, fi, flags, inBuf, inSize, outSize); };
    return ops;
}();

}  // namespace

const fuse_lowlevel_ops& FuseOperations()
{
    return kOps;
}

}  // namespace hidraw_emu
