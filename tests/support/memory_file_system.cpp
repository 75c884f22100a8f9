/*
 * Keeps two images that share their nodes: the current one that calls see, and the durable one
 * that a crash falls back to. Most calls first pass through enter(), which counts them and may
 * fail or stop them, then find their node through a handle or a name. Changes go into the current
 * image at once and are queued in pending_, in order; the syncs copy current state to the durable
 * side and drop what they cover from the queue. A crash replays a chosen part of the queue onto
 * the durable image and makes that the only state, after which restart() must come before further
 * calls. crash_every_way() repeats this on copies, one for each subset that leaves a different
 * disk.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

namespace voldrin::test {

namespace {
constexpr uint64_t kSector = 512;
}  // namespace

// One node may be reached from both entry maps, from pending operations and from open handles, and
// hard links depend on that sharing. The map from old node to new one rebuilds the same sharing
// among the copies, so a write through a copied handle still shows under the copied name.
MemoryFileSystem::MemoryFileSystem(const MemoryFileSystem& other)
    : read_only_directory(other.read_only_directory),
      read_only_file_system(other.read_only_file_system),
      umask(other.umask),
      next_handle_(other.next_handle_),
      counts_(other.counts_),
      log_(other.log_),
      opened_(other.opened_),
      fault_(other.fault_),
      stopped_(other.stopped_) {
    std::map<const Node*, NodePtr> copies;
    auto copy = [&](const NodePtr& node) {
        // The slot is null the first time a node is met and is filled through the reference, so
        // later meetings get the same copy.
        NodePtr& made = copies[node.get()];
        if (!made) made = std::make_shared<Node>(*node);
        return made;
    };
    for (const auto& [name, node] : other.entries_) entries_[name] = copy(node);
    for (const auto& [name, node] : other.durable_entries_) durable_entries_[name] = copy(node);
    for (const Operation& op : other.pending_) {
        pending_.push_back(op);
        // Without this the operation would still point at the original's node, and crashing the
        // copy would write into the original's durable data.
        pending_.back().node = copy(op.node);
    }
    for (const auto& [file, d] : other.descriptors_) {
        descriptors_[file] = d;
        descriptors_[file].node = copy(d.node);
    }
}

// The same node goes into both maps with equal data and nothing is queued, so a crash right
// afterwards loses none of it.
void MemoryFileSystem::put_node(const std::string& name, Node node) {
    node.durable_data = node.data;
    auto shared = std::make_shared<Node>(std::move(node));
    entries_[name] = shared;
    durable_entries_[name] = shared;
}

void MemoryFileSystem::put(const std::string& name, const std::string& data, unsigned mode) {
    // The two empty fields are durable_data, which put_node() fills from the data, and the symlink
    // target.
    put_node(name, {Kind::regular, data, {}, {}, mode});
}

// Both names hold one node, so data written through either shows under the other, and status()
// counts two links. The existing name must be there: at() throws std::out_of_range otherwise.
void MemoryFileSystem::put_hard_link(const std::string& name, const std::string& existing) {
    NodePtr node = entries_.at(existing);
    entries_[name] = node;
    durable_entries_[name] = node;
}

void MemoryFileSystem::put_fifo(const std::string& name) {
    put_node(name, {Kind::fifo, {}, {}, {}, 0644});
}

void MemoryFileSystem::put_device(const std::string& name) {
    put_node(name, {Kind::device, {}, {}, {}, 0666});
}

void MemoryFileSystem::put_directory(const std::string& name) {
    put_node(name, {Kind::directory, {}, {}, {}, 0755});
}

void MemoryFileSystem::put_symlink(const std::string& name, const std::string& target) {
    put_node(name, {Kind::symlink, {}, {}, target, 0777});
}

// Looks up at most eight names, so a loop of symlinks ends in null rather than running on. Seven
// links in a row and then a file still resolve; an eighth link does not. A target is looked up as
// a whole entry name, not relative to the link's folder. Without follow, the symlink's own node is
// returned.
MemoryFileSystem::NodePtr MemoryFileSystem::resolve(const std::string& name, bool follow) const {
    std::string at = name;
    for (int depth = 0; depth < 8; ++depth) {
        auto it = entries_.find(at);
        if (it == entries_.end()) return nullptr;
        if (!follow || it->second->kind != Kind::symlink) return it->second;
        at = it->second->target;
    }
    return nullptr;
}

// Symlinks are not followed, so a dangling one exists here while data() gives nullopt for it.
bool MemoryFileSystem::exists(const std::string& name) const {
    return entries_.count(name) > 0;
}

std::optional<std::string> MemoryFileSystem::data(const std::string& name) const {
    auto node = resolve(name, true);
    if (!node || node->kind != Kind::regular) return std::nullopt;
    return node->data;
}

// Zero stands for a name that does not resolve, but also for a file laid out with mode 0.
unsigned MemoryFileSystem::mode_of(const std::string& name) const {
    auto node = resolve(name, true);
    return node ? node->mode : 0;
}

std::map<std::string, std::string> MemoryFileSystem::listing() const {
    std::map<std::string, std::string> all;
    for (const auto& [name, node] : entries_) {
        switch (node->kind) {
            case Kind::regular:
                all[name] = node->data;
                break;
            case Kind::symlink:
                all[name] = "<symlink to " + node->target + ">";
                break;
            case Kind::fifo:
                all[name] = "<fifo>";
                break;
            case Kind::directory:
                all[name] = "<directory>";
                break;
            case Kind::device:
                all[name] = "<device>";
                break;
        }
    }
    return all;
}

// Only one fault is held, and setting another replaces it. The number is compared with the running
// counters, which restart() does not reset; call reset_counts() first to count from here. The
// match is for equality, so the call after the failing one goes through again.
void MemoryFileSystem::fail_call(long n, FileError error, CallKind kind) {
    fault_ = Fault{n, kind, error, false, std::nullopt};
}

void MemoryFileSystem::stop_at_call(long n, CallKind kind) {
    fault_ = Fault{n, kind, FileError::none, true, std::nullopt};
}

void MemoryFileSystem::crash_at_call(long n, CrashMode mode, CallKind kind) {
    fault_ = Fault{n, kind, FileError::none, true, mode};
}

std::vector<std::string> MemoryFileSystem::pending_list() const {
    std::vector<std::string> lines;
    for (const Operation& op : pending_) {
        switch (op.type) {
            case Operation::created:
                lines.push_back("create " + op.name);
                break;
            case Operation::removed:
                lines.push_back("remove " + op.name);
                break;
            case Operation::written:
                lines.push_back("write " + op.name + " " + std::to_string(op.offset) + "+" +
                                std::to_string(op.bytes.size()));
                break;
        }
    }
    return lines;
}

// Turns the mode into one flag per pending operation. For a create, a write and a removal,
// keep_entries gives true, false, true.
void MemoryFileSystem::crash(CrashMode mode) {
    std::vector<bool> keep;
    for (const Operation& op : pending_) {
        keep.push_back(mode == CrashMode::kill ||
                       (mode == CrashMode::keep_entries && op.type != Operation::written));
    }
    crash_keeping(keep);
}

// Starts from the durable entries and applies the kept operations in order. Flags missing at the
// end of keep count as lost. A kept write goes to its node even when the file's create was lost;
// the data is then simply not reachable by that name.
void MemoryFileSystem::crash_keeping(const std::vector<bool>& keep) {
    Entries disk = durable_entries_;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (i >= keep.size() || !keep[i]) continue;
        Operation& op = pending_[i];
        switch (op.type) {
            case Operation::created:
                disk[op.name] = op.node;
                break;
            case Operation::removed: {
                auto it = disk.find(op.name);
                // The name may stand for another file by now. Say A is durable, is removed,
                // created anew and removed again, and only the last removal is kept: the old A is
                // still on the disk and must stay, since that removal was of the newer node.
                if (it != disk.end() && it->second == op.node) disk.erase(it);
                break;
            }
            case Operation::written: {
                std::string& data = op.node->durable_data;
                // A later sector may survive an earlier one. Keeping only the write 512+88 on an
                // empty file gives 600 bytes, the first 512 of them zero.
                if (data.size() < op.offset + op.bytes.size()) {
                    data.resize(op.offset + op.bytes.size(), '\0');
                }
                data.replace(op.offset, op.bytes.size(), op.bytes);
                break;
            }
        }
    }
    // What was lost is lost from every file, reachable or not.
    for (const Entries* entries : {&entries_, &durable_entries_, &disk}) {
        for (const auto& [name, node] : *entries) node->data = node->durable_data;
    }
    // Reaches nodes that none of the maps names any more, such as a file created and removed again
    // with writes still queued.
    for (const Operation& op : pending_) op.node->data = op.node->durable_data;
    // With both maps equal and the queue empty, another crash at this point changes nothing.
    // Handles and locks go too, as they belonged to the program that stopped.
    entries_ = disk;
    durable_entries_ = disk;
    pending_.clear();
    descriptors_.clear();
    locks_.clear();
    stopped_ = true;
}

// Gives the indexes in rising order, which lets crash_every_way() use the list as a key. For
// writes 0+140 and then 0+512 to one file, both kept, only the second index is returned; in the
// opposite order both are, because the short write leaves part of the long one showing. The
// covering write reaches at least as far, so the file's size does not depend on the covered one
// either. Two later writes that cover an earlier one only together do not count as covering it.
std::vector<size_t> MemoryFileSystem::deciding(const std::vector<bool>& keep) const {
    std::vector<size_t> ops;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (i >= keep.size() || !keep[i]) continue;
        const Operation& op = pending_[i];
        bool covered = false;
        if (op.type == Operation::written) {
            for (size_t j = i + 1; j < pending_.size() && j < keep.size() && !covered; ++j) {
                const Operation& later = pending_[j];
                covered = keep[j] && later.type == Operation::written && later.node == op.node &&
                          later.offset <= op.offset &&
                          later.offset + later.bytes.size() >= op.offset + op.bytes.size();
            }
        }
        if (!covered) ops.push_back(i);
    }
    return ops;
}

// Entries, counters and pending operations stay as they are. After a plain stop_at_call() with no
// crash, the unsynced operations are therefore still queued and a later crash may lose them.
void MemoryFileSystem::restart() {
    stopped_ = false;
    fault_.reset();
    descriptors_.clear();
    locks_.clear();
}

long MemoryFileSystem::calls(CallKind kind) const {
    auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
}

void MemoryFileSystem::reset_counts() {
    counts_.clear();
    log_.clear();
    opened_.clear();
}

// Must run before a call changes anything, so that a failed or stopped call has no effect. The
// call is logged and counted before the fault is looked at, so the failing call is in log() too;
// calls made once stopped are not.
FileError MemoryFileSystem::enter(CallKind kind) {
    if (stopped_) {
        if (kind == CallKind::close) return FileError::none;
        throw SimulatedCrash{};
    }
    log_.push_back(kind);
    long all = ++counts_[CallKind::any];
    long own = ++counts_[kind];
    if (!fault_) return FileError::none;
    // A fault for one kind is matched against that kind's own counter. After open, write, write,
    // the counters stand at 3 overall and 2 for write, so a fault at write 2 fires on the third
    // call. A call of another kind yields 0, below the first call number.
    long counted = fault_->kind == CallKind::any ? all : fault_->kind == kind ? own : 0;
    if (counted != fault_->at) return FileError::none;
    if (fault_->stop) {
        stopped_ = true;
        if (fault_->crash) crash(*fault_->crash);
        // A close has nothing to lose; the next call is where the program stops.
        if (kind == CallKind::close) return FileError::none;
        throw SimulatedCrash{};
    }
    return fault_->error;
}

// Null for a handle that was not given out or is closed. The pointer holds until that handle is
// erased, since map elements do not move.
MemoryFileSystem::Descriptor* MemoryFileSystem::descriptor(FileHandle file) {
    auto it = descriptors_.find(file);
    return it == descriptors_.end() ? nullptr : &it->second;
}

FileError MemoryFileSystem::open(const std::string& name, OpenIntent intent, FileHandle& file) {
    if (FileError e = enter(CallKind::open); e != FileError::none) return e;
    // Recorded before the checks below, so opened() also lists names whose open then fails, but
    // not those that enter() refused.
    opened_.push_back(name);
    const bool creates = intent == OpenIntent::create;
    const bool writes = intent != OpenIntent::read && intent != OpenIntent::lock_read_only;
    auto entry = entries_.find(name);
    NodePtr node;
    if (creates) {
        // Never through a symlink, dangling or not.
        if (entry != entries_.end()) return FileError::exists;
        if (read_only_file_system || read_only_directory) return FileError::access_denied;
        node = std::make_shared<Node>();
        // With the default umask 022 this gives 0644. The mode is not checked against the creating
        // handle, so a umask that takes away the owner's write bit still leaves this handle able
        // to write; only later opens are refused.
        node->mode = 0666u & ~umask & 07777;
        // Only the current map gets the entry; the durable one learns of it from sync_directory()
        // or from a crash that keeps the create.
        entries_[name] = node;
        pending_.push_back({Operation::created, name, node, 0, {}});
    } else {
        // Symlinks are not followed, so that the link itself is found and refused.
        node = resolve(name, false);
        if (!node) return FileError::not_found;
        if (node->kind == Kind::symlink) return FileError::is_link;  // O_NOFOLLOW
        switch (node->kind) {
            case Kind::directory:
                if (writes) return FileError::is_directory;
                break;
            case Kind::fifo:
                if (writes) return FileError::other;  // no reader
                break;
            default:
                break;
        }
        if (writes && (read_only_file_system || !(node->mode & 0200))) {
            return FileError::access_denied;
        }
    }
    // Numbers are not reused, not even after restart(), so a stale handle cannot reach a file
    // opened later.
    file = next_handle_++;
    // A handle works in one direction: one opened for writing is refused by read_at(), and the
    // others by write_at().
    descriptors_[file] = {node, name, !writes, writes};
    return FileError::none;
}

FileError MemoryFileSystem::read_at(FileHandle file, uint64_t offset, void* buffer, size_t count,
                                    size_t& done) {
    done = 0;
    if (FileError e = enter(CallKind::read); e != FileError::none) return e;
    Descriptor* d = descriptor(file);
    if (!d || !d->reads) return FileError::other;
    Node& node = *d->node;
    switch (node.kind) {
        case Kind::regular:
            // At or past the end is no failure: the caller sees none with done at 0. The test also
            // keeps the subtraction below from wrapping.
            if (offset >= node.data.size()) return FileError::none;
            // A read across the end is short: 20 bytes asked for at offset 90 of a 100-byte file
            // give 10.
            done = std::min(count, node.data.size() - static_cast<size_t>(offset));
            std::memcpy(buffer, node.data.data() + offset, done);
            return FileError::none;
        case Kind::device:
            std::memset(buffer, 0, count);
            done = count;
            return FileError::none;
        case Kind::directory:
            return FileError::is_directory;
        default:
            return FileError::other;
    }
}

FileError MemoryFileSystem::write_at(FileHandle file, uint64_t offset, const void* buffer,
                                     size_t count, size_t& done) {
    // Cleared before enter(), so a failed call reports nothing written.
    done = 0;
    if (FileError e = enter(CallKind::write); e != FileError::none) return e;
    Descriptor* d = descriptor(file);
    if (!d || !d->writes) return FileError::other;
    Node& node = *d->node;
    if (node.kind == Kind::device) {
        done = count;
        return FileError::none;
    }
    if (node.kind != Kind::regular) return FileError::other;
    const char* bytes = static_cast<const char*>(buffer);
    // Writing past the end fills the gap with zeros.
    if (node.data.size() < offset + count) node.data.resize(offset + count, '\0');
    std::memcpy(node.data.data() + offset, bytes, count);
    // One pending write per sector touched.
    for (uint64_t at = offset; at < offset + count;) {
        // Each piece ends at the next sector boundary or at the end of the write. For 600 bytes at
        // offset 500 the pieces are 500+12, 512+512 and 1024+76.
        uint64_t end = std::min<uint64_t>((at / kSector + 1) * kSector, offset + count);
        // The operation holds the node and its own copy of the bytes, so it stays right when the
        // file is renamed or the caller reuses the buffer.
        pending_.push_back({Operation::written, d->name, d->node, at,
                            std::string(bytes + (at - offset), end - at)});
        at = end;
    }
    done = count;
    return FileError::none;
}

FileType MemoryFileSystem::type_of(Kind kind) {
    switch (kind) {
        case Kind::regular:
            return FileType::regular;
        case Kind::directory:
            return FileType::directory;
        case Kind::symlink:
            return FileType::symlink;
        default:
            return FileType::other;
    }
}

FileError MemoryFileSystem::status(FileHandle file, FileStatus& status) {
    if (FileError e = enter(CallKind::stat); e != FileError::none) return e;
    Descriptor* d = descriptor(file);
    if (!d) return FileError::other;
    // Links are counted by searching the current entries for the node. An open file whose name was
    // removed has none, and is reported with 1.
    uint64_t links = 0;
    for (const auto& [name, node] : entries_) links += node == d->node ? 1u : 0u;
    status = {type_of(d->node->kind), d->node->data.size(), 1,
              static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(d->node.get())),
              std::max<uint64_t>(links, 1)};
    return FileError::none;
}

// Describes the entry itself: for a symlink, the size is the length of its target, not that of the
// file it points to.
FileError MemoryFileSystem::entry_status(const std::string& name, FileStatus& status) {
    if (FileError e = enter(CallKind::stat); e != FileError::none) return e;
    NodePtr node = resolve(name, false);
    if (!node) return FileError::not_found;
    status = {type_of(node->kind),
              node->kind == Kind::symlink ? node->target.size() : node->data.size()};
    return FileError::none;
}

// Works on the node, so writes made through other handles or other hard links of the file become
// durable too. Its create stays queued.
FileError MemoryFileSystem::sync_data(FileHandle file) {
    if (FileError e = enter(CallKind::sync); e != FileError::none) return e;
    Descriptor* d = descriptor(file);
    if (!d) return FileError::other;
    d->node->durable_data = d->node->data;
    // Has to go with the copy above: an old write left in the queue could be replayed over newer
    // durable bytes.
    std::erase_if(pending_, [&](const Operation& op) {
        return op.type == Operation::written && op.node == d->node;
    });
    return FileError::none;
}

// The durable map shares its nodes with the current one, and only names are settled here. A new
// file synced this way but not by sync_data() survives a crash that loses its writes as an empty
// file.
FileError MemoryFileSystem::sync_directory() {
    if (FileError e = enter(CallKind::sync_directory); e != FileError::none) return e;
    durable_entries_ = entries_;
    std::erase_if(pending_, [](const Operation& op) { return op.type != Operation::written; });
    return FileError::none;
}

FileError MemoryFileSystem::close(FileHandle file) {
    if (FileError e = enter(CallKind::close); e != FileError::none) {
        descriptors_.erase(file);  // released even when close reports a failure
        return e;
    }
    // A crash at this call has already cleared the handles, so going on would report an unknown
    // handle instead of none.
    if (stopped_) return FileError::none;  // stopped at this call
    std::erase_if(locks_, [&](const Lock& l) { return l.holder == file; });
    return descriptors_.erase(file) ? FileError::none : FileError::other;
}

// Takes away the name only. Open handles hold the node and can go on using it, and a symlink is
// removed itself, not its target.
FileError MemoryFileSystem::remove(const std::string& name) {
    if (FileError e = enter(CallKind::remove); e != FileError::none) return e;
    auto it = entries_.find(name);
    if (it == entries_.end()) return FileError::not_found;
    if (it->second->kind == Kind::directory) return FileError::is_directory;
    if (read_only_file_system || read_only_directory) return FileError::access_denied;
    // Must come before the erase, which ends the life of the iterator it reads from.
    pending_.push_back({Operation::removed, name, it->second, 0, {}});
    entries_.erase(it);
    return FileError::none;
}

// An existing target is refused, even when both names are the same.
FileError MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    if (FileError e = enter(CallKind::rename); e != FileError::none) return e;
    auto it = entries_.find(from);
    if (it == entries_.end()) return FileError::not_found;
    if (entries_.count(to)) return FileError::exists;
    if (read_only_file_system || read_only_directory) return FileError::access_denied;
    NodePtr node = it->second;
    entries_.erase(it);
    entries_[to] = node;
    // Two operations let a crash leave four outcomes: both names, only the new one, only the old
    // one, or neither, the last when just the removal is kept.
    pending_.push_back({Operation::created, to, node, 0, {}});
    pending_.push_back({Operation::removed, from, node, 0, {}});
    return FileError::none;
}

std::string MemoryFileSystem::path_in(const std::string& folder, const std::string& name) {
    return folder == "." ? name : folder + "/" + name;
}

// Takes the first free number, so names of removed temporaries come round again. A missing or
// unsuitable folder is reported before any call is counted; otherwise this counts as one open.
FileError MemoryFileSystem::create_temporary(const std::string& folder, const std::string& stem,
                                             FileHandle& file, std::string& path) {
    // The directory itself has no entry, so "." is answered by directory_.
    const NodePtr directory = folder == "." ? directory_ : resolve(folder, true);
    if (!directory) return FileError::not_found;
    if (directory->kind != Kind::directory) return FileError::other;
    for (int n = 1;; ++n) {
        const std::string tail = std::to_string(n);
        // Pads to six digits: 12 becomes 000012. The min keeps the unsigned subtraction from
        // wrapping once the number has more than six.
        path = path_in(folder, "." + stem + "." +
                                   std::string(6 - std::min<size_t>(6, tail.size()), '0') + tail);
        if (!entries_.count(path)) break;
    }
    return open(path, OpenIntent::create, file);
}

FileError MemoryFileSystem::publish_file(const std::string& from, const std::string& to) {
    // rename() enters the call itself. Entering before this line would count it twice; the
    // unsupported path below enters on its own, so either way it is one rename.
    if (hard_links) return rename(from, to);
    if (FileError e = enter(CallKind::rename); e != FileError::none) return e;
    return FileError::unsupported;
}

// Gives the node's address as status() does, so a name can be matched with an open handle.
// Symlinks are not followed.
FileError MemoryFileSystem::identify(const std::string& name, FileStatus& status) {
    if (FileError e = enter(CallKind::stat); e != FileError::none) return e;
    NodePtr node = name == "." ? directory_ : resolve(name, false);
    if (!node) return FileError::not_found;
    status = {type_of(node->kind), node->data.size(), 1,
              static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(node.get()))};
    return FileError::none;
}

// Another handle's lock on the same byte is in the way unless both are shared, even within one
// program. Lock requests do not pass through enter(), so they are not counted and no fault strikes
// them.
LockResult MemoryFileSystem::lock(FileHandle file, const NodePtr& node, uint64_t offset,
                                  bool exclusive) {
    if (!locks_available) return LockResult::unavailable;
    for (const Lock& l : locks_) {
        if (l.node == node.get() && l.offset == offset && l.holder != file &&
            (l.exclusive || exclusive)) {
            return LockResult::taken;
        }
    }
    // Replaces the handle's own lock, which is how shared turns into exclusive. It comes after the
    // search: if handles 3 and 4 share a byte and 3 asks for it alone, it gets taken and keeps its
    // shared lock.
    std::erase_if(locks_, [&](const Lock& l) {
        return l.node == node.get() && l.offset == offset && l.holder == file;
    });
    locks_.push_back({node.get(), offset, file, exclusive});
    return LockResult::held;
}

LockResult MemoryFileSystem::lock_byte(FileHandle file, uint64_t offset, bool exclusive) {
    Descriptor* d = descriptor(file);
    if (!d || d->node->kind != Kind::regular) return LockResult::unavailable;
    return lock(file, d->node, offset, exclusive);
}

LockResult MemoryFileSystem::confirm_byte_lock(FileHandle file, uint64_t offset, bool exclusive) {
    // The handle's own lock does not stand in its way, so asking again gives held. If it had no
    // lock, this would take one.
    return lock_byte(file, offset, exclusive);
}

// Counted as an open, but not listed in opened().
FileError MemoryFileSystem::open_directory(FileHandle& directory) {
    if (FileError e = enter(CallKind::open); e != FileError::none) return e;
    directory = next_handle_++;
    descriptors_[directory] = {directory_, ".", true, false};
    return FileError::none;
}

LockResult MemoryFileSystem::lock_directory(FileHandle directory, bool exclusive) {
    Descriptor* d = descriptor(directory);
    // Only handles from open_directory() qualify; a folder laid out with put_directory() is a
    // different node.
    if (!d || d->node != directory_) return LockResult::unavailable;
    return lock(directory, directory_, 0, exclusive);
}

// A number is accepted while its handle is open. restart() closes the handles, so a program start
// that is to inherit one must be played without it. On false, file is left alone.
bool MemoryFileSystem::take_passed_on_file(uint64_t number, FileHandle& file) {
    if (!descriptor(static_cast<FileHandle>(number))) return false;
    file = static_cast<FileHandle>(number);
    return true;
}

long crash_every_way(
    const MemoryFileSystem& stopped, uint64_t seed,
    const std::function<bool(MemoryFileSystem& crashed, const std::vector<bool>& kept)>& check,
    size_t every_up_to, size_t sample, long* distinct) {
    const size_t pending = stopped.pending();
    std::vector<bool> keep(pending);
    std::set<std::vector<size_t>> seen;
    auto one = [&] {
        // Keyed by the deciding operations rather than the flags, so a subset with a known outcome
        // skips the copy and the check. Returning true lets the run go on.
        if (!seen.insert(stopped.deciding(keep)).second) return true;
        // A fresh copy each time, because crashing uses up the pending operations.
        MemoryFileSystem crashed(stopped);
        crashed.crash_keeping(keep);
        return check(crashed, keep);
    };
    long runs = 0;
    if (pending <= every_up_to) {
        // Bit i of the mask keeps operation i: with three pending there are eight masks, and mask
        // 5 keeps operations 0 and 2. With none pending, the one empty subset is still checked.
        // The shift needs fewer than 64 operations, which bounds every_up_to.
        for (uint64_t mask = 0; mask < (uint64_t{1} << pending); ++mask) {
            for (size_t i = 0; i < pending; ++i) keep[i] = (mask >> i) & 1u;
            ++runs;
            if (!one()) break;
        }
    } else {
        // The same seed draws the same subsets, so a failing run can be repeated. Repeated draws
        // count as runs.
        std::mt19937_64 random(seed);
        for (size_t k = 0; k < sample; ++k) {
            for (size_t i = 0; i < pending; ++i) keep[i] = random() & 1u;
            ++runs;
            if (!one()) break;
        }
    }
    // Includes the subset at which check returned false, as it was recorded before being checked.
    if (distinct) *distinct = static_cast<long>(seen.size());
    return runs;
}

}  // namespace voldrin::test
