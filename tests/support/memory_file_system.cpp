#include "support/memory_file_system.h"

#include <cstring>

namespace voldrin::test {

void MemoryFileSystem::put_node(const std::string& name, Node node) {
    node.durable_data = node.data;
    auto shared = std::make_shared<Node>(std::move(node));
    entries_[name] = shared;
    durable_entries_[name] = shared;
}

void MemoryFileSystem::put(const std::string& name, const std::string& data, unsigned mode) {
    put_node(name, {Kind::regular, data, {}, {}, mode});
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

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::resolve(const std::string& name,
                                                                  bool follow) const {
    std::string at = name;
    for (int depth = 0; depth < 8; ++depth) {
        auto it = entries_.find(at);
        if (it == entries_.end()) return nullptr;
        if (!follow || it->second->kind != Kind::symlink) return it->second;
        at = it->second->target;
    }
    return nullptr;
}

bool MemoryFileSystem::exists(const std::string& name) const {
    return entries_.count(name) > 0;
}

std::optional<std::string> MemoryFileSystem::data(const std::string& name) const {
    auto node = resolve(name, true);
    if (!node || node->kind != Kind::regular) return std::nullopt;
    return node->data;
}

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

void MemoryFileSystem::fail_call(long n, FileError error, CallKind kind) {
    fault_ = Fault{n, kind, error, std::nullopt};
}

void MemoryFileSystem::crash_at_call(long n, CrashMode mode, CallKind kind) {
    fault_ = Fault{n, kind, FileError::none, mode};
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

FileError MemoryFileSystem::enter(CallKind kind) {
    if (crashed_) {
        if (kind == CallKind::close) return FileError::none;
        throw SimulatedCrash{};
    }
    log_.push_back(kind);
    long all = ++counts_[CallKind::any];
    long own = ++counts_[kind];
    if (!fault_) return FileError::none;
    long counted = fault_->kind == CallKind::any ? all : fault_->kind == kind ? own : 0;
    if (counted != fault_->at) return FileError::none;
    if (fault_->crash) {
        crash(*fault_->crash);
        // A close has nothing to lose; the next call is where the program stops.
        if (kind == CallKind::close) return FileError::none;
        throw SimulatedCrash{};
    }
    return fault_->error;
}

MemoryFileSystem::Descriptor* MemoryFileSystem::descriptor(FileHandle file) {
    auto it = descriptors_.find(file);
    return it == descriptors_.end() ? nullptr : &it->second;
}

FileError MemoryFileSystem::open(const std::string& name, OpenIntent intent, FileHandle& file) {
    if (FileError e = enter(CallKind::open); e != FileError::none) return e;
    const bool creates = intent == OpenIntent::create || intent == OpenIntent::create_private;
    const bool writes = intent != OpenIntent::read;
    auto entry = entries_.find(name);
    std::shared_ptr<Node> node;
    if (creates) {
        // Never through a symlink, dangling or not.
        if (entry != entries_.end()) return FileError::exists;
        if (read_only_file_system || read_only_directory) return FileError::access_denied;
        node = std::make_shared<Node>();
        node->mode = (intent == OpenIntent::create ? 0666u : 0600u) & ~umask & 07777;
        entries_[name] = node;
    } else {
        node = resolve(name, true);
        if (!node) return FileError::not_found;  // missing, or a dangling symlink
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
        if (writes && (read_only_file_system || !(node->mode & 0200)))
            return FileError::access_denied;
    }
    file = next_handle_++;
    descriptors_[file] = {node, !writes, writes};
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
            if (offset >= node.data.size()) return FileError::none;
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
    if (node.data.size() < offset + count) node.data.resize(offset + count, '\0');
    std::memcpy(node.data.data() + offset, buffer, count);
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
    status = {type_of(d->node->kind), d->node->data.size()};
    return FileError::none;
}

FileError MemoryFileSystem::entry_status(const std::string& name, FileStatus& status) {
    if (FileError e = enter(CallKind::stat); e != FileError::none) return e;
    auto node = resolve(name, false);
    if (!node) return FileError::not_found;
    status = {type_of(node->kind),
              node->kind == Kind::symlink ? node->target.size() : node->data.size()};
    return FileError::none;
}

FileError MemoryFileSystem::sync_data(FileHandle file) {
    if (FileError e = enter(CallKind::sync); e != FileError::none) return e;
    Descriptor* d = descriptor(file);
    if (!d) return FileError::other;
    d->node->durable_data = d->node->data;
    return FileError::none;
}

FileError MemoryFileSystem::sync_directory() {
    if (FileError e = enter(CallKind::sync_directory); e != FileError::none) return e;
    durable_entries_ = entries_;
    return FileError::none;
}

FileError MemoryFileSystem::close(FileHandle file) {
    if (FileError e = enter(CallKind::close); e != FileError::none) {
        descriptors_.erase(file);  // released even when close reports a failure
        return e;
    }
    if (crashed_) return FileError::none;  // crashed at this call
    return descriptors_.erase(file) ? FileError::none : FileError::other;
}

FileError MemoryFileSystem::remove(const std::string& name) {
    if (FileError e = enter(CallKind::remove); e != FileError::none) return e;
    auto it = entries_.find(name);
    if (it == entries_.end()) return FileError::not_found;
    if (it->second->kind == Kind::directory) return FileError::is_directory;
    if (read_only_file_system || read_only_directory) return FileError::access_denied;
    entries_.erase(it);
    return FileError::none;
}

}  // namespace voldrin::test
