#include "support/memory_file_system.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace voldrin::test {

void MemoryFileSystem::put_node(const std::string& name, Node node) {
    node.durable_data = node.data;
    auto shared = std::make_shared<Node>(std::move(node));
    entries_[name] = shared;
    durable_entries_[name] = shared;
}

void MemoryFileSystem::put(const std::string& name, const std::string& data, mode_t mode) {
    put_node(name, {FileType::regular, data, {}, {}, mode});
}

void MemoryFileSystem::put_fifo(const std::string& name) {
    put_node(name, {FileType::fifo, {}, {}, {}, 0644});
}

void MemoryFileSystem::put_device(const std::string& name) {
    put_node(name, {FileType::character_device, {}, {}, {}, 0666});
}

void MemoryFileSystem::put_directory(const std::string& name) {
    put_node(name, {FileType::directory, {}, {}, {}, 0755});
}

void MemoryFileSystem::put_symlink(const std::string& name, const std::string& target) {
    put_node(name, {FileType::symlink, {}, {}, target, 0777});
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::resolve(const std::string& name,
                                                                  bool follow) const {
    std::string at = name;
    for (int depth = 0; depth < 8; ++depth) {
        auto it = entries_.find(at);
        if (it == entries_.end()) return nullptr;
        if (!follow || it->second->type != FileType::symlink) return it->second;
        at = it->second->target;
    }
    return nullptr;
}

bool MemoryFileSystem::exists(const std::string& name) const {
    return entries_.count(name) > 0;
}

std::optional<std::string> MemoryFileSystem::data(const std::string& name) const {
    auto node = resolve(name, true);
    if (!node || node->type != FileType::regular) return std::nullopt;
    return node->data;
}

mode_t MemoryFileSystem::mode_of(const std::string& name) const {
    auto node = resolve(name, true);
    return node ? node->mode : 0;
}

std::map<std::string, std::string> MemoryFileSystem::listing() const {
    std::map<std::string, std::string> all;
    for (const auto& [name, node] : entries_) {
        switch (node->type) {
            case FileType::regular:
                all[name] = node->data;
                break;
            case FileType::symlink:
                all[name] = "<symlink to " + node->target + ">";
                break;
            case FileType::fifo:
                all[name] = "<fifo>";
                break;
            case FileType::directory:
                all[name] = "<directory>";
                break;
            default:
                all[name] = "<device>";
                break;
        }
    }
    return all;
}

void MemoryFileSystem::fail_call(long n, int error, CallKind kind) {
    fault_ = Fault{n, kind, error, std::nullopt};
}

void MemoryFileSystem::crash_at_call(long n, CrashMode mode, CallKind kind) {
    fault_ = Fault{n, kind, 0, mode};
}

void MemoryFileSystem::crash(CrashMode mode) {
    crashed_ = true;
    descriptors_.clear();
    if (mode == CrashMode::kill) return;
    if (mode == CrashMode::lose_unsynced) entries_ = durable_entries_;
    for (auto& [name, node] : entries_) node->data = node->durable_data;
    durable_entries_ = entries_;
}

void MemoryFileSystem::restart() {
    crashed_ = false;
    fault_.reset();
    descriptors_.clear();
}

long MemoryFileSystem::calls(CallKind kind) const {
    auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
}

void MemoryFileSystem::reset_counts() {
    counts_.clear();
    log_.clear();
}

int MemoryFileSystem::enter(CallKind kind) {
    if (crashed_) {
        if (kind == CallKind::close) return 0;
        throw SimulatedCrash{};
    }
    log_.push_back(kind);
    long all = ++counts_[CallKind::any];
    long own = ++counts_[kind];
    if (!fault_) return 0;
    long counted = fault_->kind == CallKind::any ? all : fault_->kind == kind ? own : 0;
    if (counted != fault_->at) return 0;
    if (fault_->crash) {
        crash(*fault_->crash);
        // A close has nothing to lose; the next call is where the program stops.
        if (kind == CallKind::close) return 0;
        throw SimulatedCrash{};
    }
    return -fault_->error;
}

MemoryFileSystem::Descriptor* MemoryFileSystem::descriptor(int fd) {
    auto it = descriptors_.find(fd);
    return it == descriptors_.end() ? nullptr : &it->second;
}

int MemoryFileSystem::open(const std::string& name, int flags, mode_t mode) {
    if (int e = enter(CallKind::open)) return e;
    const int access = flags & O_ACCMODE;
    const bool writes = access == O_WRONLY || access == O_RDWR;
    auto entry = entries_.find(name);
    std::shared_ptr<Node> node;
    if (entry != entries_.end()) {
        if ((flags & O_CREAT) && (flags & O_EXCL)) return -EEXIST;
        if (entry->second->type == FileType::symlink && (flags & O_NOFOLLOW)) return -ELOOP;
        node = resolve(name, true);
    }
    if (!node) {
        // Missing, or a dangling symlink (created through only without O_EXCL).
        if (!(flags & O_CREAT)) return -ENOENT;
        if (entry != entries_.end() && (flags & O_NOFOLLOW)) return -ELOOP;
        if (read_only_file_system) return -EROFS;
        if (read_only_directory) return -EACCES;
        std::string at = entry != entries_.end() ? entry->second->target : name;
        node = std::make_shared<Node>();
        node->mode = mode & ~umask & 07777;
        entries_[at] = node;
    } else {
        switch (node->type) {
            case FileType::directory:
                if (writes) return -EISDIR;
                break;
            case FileType::fifo:
                if (!(flags & O_NONBLOCK)) throw WouldHang{};
                if (access == O_WRONLY) return -ENXIO;  // no reader
                break;
            default:
                break;
        }
        if (writes && read_only_file_system) return -EROFS;
        if (writes && !(node->mode & 0200)) return -EACCES;
        if ((flags & O_TRUNC) && writes && node->type == FileType::regular) node->data.clear();
    }
    int fd = next_fd_++;
    descriptors_[fd] = {node, flags};
    return fd;
}

long MemoryFileSystem::pread(int fd, void* buffer, size_t count, uint64_t offset) {
    if (int e = enter(CallKind::read)) return e;
    Descriptor* d = descriptor(fd);
    if (!d) return -EBADF;
    if ((d->flags & O_ACCMODE) == O_WRONLY) return -EBADF;
    Node& node = *d->node;
    switch (node.type) {
        case FileType::regular: {
            if (offset >= node.data.size()) return 0;
            size_t n = std::min(count, node.data.size() - static_cast<size_t>(offset));
            std::memcpy(buffer, node.data.data() + offset, n);
            return static_cast<long>(n);
        }
        case FileType::character_device:
            std::memset(buffer, 0, count);
            return static_cast<long>(count);
        case FileType::directory:
            return -EISDIR;
        default:
            return -ESPIPE;
    }
}

long MemoryFileSystem::pwrite(int fd, const void* buffer, size_t count, uint64_t offset) {
    if (int e = enter(CallKind::write)) return e;
    Descriptor* d = descriptor(fd);
    if (!d) return -EBADF;
    if ((d->flags & O_ACCMODE) == O_RDONLY) return -EBADF;
    Node& node = *d->node;
    if (node.type == FileType::character_device) return static_cast<long>(count);
    if (node.type != FileType::regular) return -ESPIPE;
    if (node.data.size() < offset + count) node.data.resize(offset + count, '\0');
    std::memcpy(node.data.data() + offset, buffer, count);
    return static_cast<long>(count);
}

namespace {
FileStatus status_of(FileType type, uint64_t size, mode_t mode) {
    FileStatus s;
    s.type = type;
    s.size = size;
    s.mode = mode;
    return s;
}
}  // namespace

int MemoryFileSystem::fstat(int fd, FileStatus& status) {
    if (int e = enter(CallKind::stat)) return e;
    Descriptor* d = descriptor(fd);
    if (!d) return -EBADF;
    status = status_of(d->node->type, d->node->data.size(), d->node->mode);
    return 0;
}

int MemoryFileSystem::lstat(const std::string& name, FileStatus& status) {
    if (int e = enter(CallKind::stat)) return e;
    auto node = resolve(name, false);
    if (!node) return -ENOENT;
    status = status_of(node->type,
                       node->type == FileType::symlink ? node->target.size() : node->data.size(),
                       node->mode);
    return 0;
}

int MemoryFileSystem::sync_data(int fd) {
    if (int e = enter(CallKind::sync)) return e;
    Descriptor* d = descriptor(fd);
    if (!d) return -EBADF;
    d->node->durable_data = d->node->data;
    return 0;
}

int MemoryFileSystem::sync_directory() {
    if (int e = enter(CallKind::sync_directory)) return e;
    durable_entries_ = entries_;
    return 0;
}

int MemoryFileSystem::sync_file_system(int fd) {
    if (!has_sync_file_system) return -ENOSYS;
    if (int e = enter(CallKind::sync_file_system)) return e;
    if (!descriptor(fd)) return -EBADF;
    for (auto& [name, node] : entries_) node->durable_data = node->data;
    durable_entries_ = entries_;
    return 0;
}

int MemoryFileSystem::close(int fd) {
    if (int e = enter(CallKind::close)) {
        descriptors_.erase(fd);  // released even when close reports an error
        return e;
    }
    if (crashed_) return 0;  // crashed at this call
    return descriptors_.erase(fd) ? 0 : -EBADF;
}

int MemoryFileSystem::unlink(const std::string& name) {
    if (int e = enter(CallKind::unlink)) return e;
    auto it = entries_.find(name);
    if (it == entries_.end()) return -ENOENT;
    if (it->second->type == FileType::directory) return -EISDIR;
    if (read_only_file_system) return -EROFS;
    if (read_only_directory) return -EACCES;
    entries_.erase(it);
    return 0;
}

}  // namespace voldrin::test
