/*
 * In-memory shared memory keyed by name: the map holds weak references, and each block view holds
 * a strong one. A buffer therefore lasts only while some view is open. Spawning is handed to a
 * replaceable callback.
 */
#include "platform/headless/desktop_fakes.hpp"

namespace qalen::platform {
namespace {

// A view of a shared buffer; the buffer lives as long as any view does, like a mapping with open handles.
class MemoryBlock final : public SharedMemoryBlock {
  public:
    explicit MemoryBlock(std::shared_ptr<std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    std::uint8_t* data() override { return bytes_->data(); }
    std::size_t size() const override { return bytes_->size(); }

  private:
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

}  // namespace

std::unique_ptr<SharedMemoryBlock> MemorySharedMemory::create(const std::string& name, std::size_t size) {
    std::lock_guard lock(mutex_);
    // operator[] inserts an empty weak reference for a new name, which the check below treats like
    // an expired one.
    auto& slot = blocks_[name];
    auto bytes = slot.lock();
    // Missing or expired (every earlier view closed): a fresh zero-filled buffer of `size`.
    if (!bytes) {
        bytes = std::make_shared<std::vector<std::uint8_t>>(size, 0);
        slot = bytes;
    } else if (bytes->size() < size) {
        return nullptr;
    }
    // An existing larger block is returned at its own size, not trimmed to `size`.
    return std::make_unique<MemoryBlock>(bytes);
}

std::unique_ptr<SharedMemoryBlock> MemorySharedMemory::open(const std::string& name, std::size_t size) {
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(name);
    if (it == blocks_.end()) return nullptr;
    auto bytes = it->second.lock();
    // Unlike create, open never makes a block: an unknown name, an expired one or a smaller one
    // gives nullptr.
    if (!bytes || bytes->size() < size) return nullptr;
    return std::make_unique<MemoryBlock>(bytes);
}

std::unique_ptr<ChildProcess> MemorySharedMemory::spawn(const HostPath& program,
                                                        const std::vector<std::string>& args,
                                                        const HostPath& workingFolder) {
    if (!spawner_) return nullptr;
    return spawner_(program, args, workingFolder);
}

}  // namespace qalen::platform
