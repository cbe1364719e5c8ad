/*
 * Keeps a mixer device's elements and values in memory and reports every successful write to all
 * open watches, each of which holds its own eventfd. One mutex guards the element values, the
 * write count and the list of registered watches. A watch registers itself in Watch and
 * unregisters in its destructor. If the device is destroyed first, it detaches every remaining
 * watch so that none of them calls back into it. Setters release the lock before notifying,
 * because Notify takes the same lock.
 */
#include "platform/mixer/MemoryMixerDevice.h"

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

// The eventfd acts as a counter: each Signal adds 1, and one read returns the sum and resets it to
// zero, so several writes between two Drain calls give a single change.
class MemoryMixerDevice::EventWatch : public MixerWatch {
public:
    // If eventfd fails, m_fd is -1, and the watch then has no descriptors and Drain always returns
    // false.
    explicit EventWatch(MemoryMixerDevice* device)
        : m_device(device), m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    // Unregistering here keeps Notify from signalling a destroyed watch; after Detach the device
    // is gone and must not be touched.
    ~EventWatch() override {
        if (m_device != nullptr)
            m_device->Forget(this);
        if (m_fd >= 0)
            close(m_fd);
    }
    std::vector<int> Descriptors() const override {
        return m_fd >= 0 ? std::vector<int>{m_fd} : std::vector<int>{};
    }
    bool Drain() override {
        std::uint64_t count = 0;
        // The descriptor is non-blocking, so when nothing was signalled the read fails at once
        // instead of waiting, and Drain returns false.
        return m_fd >= 0 && read(m_fd, &count, sizeof count) == sizeof count && count > 0;
    }
    void Signal() {
        const std::uint64_t one = 1;
        if (m_fd >= 0) [[maybe_unused]]
            auto n = write(m_fd, &one, sizeof one);
    }
    // Called with the device's lock held when the device goes first.
    void Detach() { m_device = nullptr; }

private:
    MemoryMixerDevice* m_device;
    int m_fd;
};

MemoryMixerDevice::MemoryMixerDevice(std::vector<MixerElementInfo> elements, std::string name)
    : m_name(std::move(name)) {
    for (auto& info : elements) {
        Element e;
        // A volume-less element gets no channel values, so every SetVolume on it fails the size
        // check; a stereo element on 0..65535 starts at {0, 0}, with its switch on.
        e.values.assign(info.hasVolume ? info.channels : 0, info.minimum);
        e.info = std::move(info);
        m_elements.push_back(std::move(e));
    }
}

// Detaching under the lock keeps a watch that is being destroyed on another thread from calling
// Forget on this dying device.
MemoryMixerDevice::~MemoryMixerDevice() {
    std::lock_guard lock(m_lock);
    for (EventWatch* w : m_watches)
        w->Detach();
}

std::shared_ptr<MemoryMixerDevice> MemoryMixerDevice::SoundCard() {
    return std::make_shared<MemoryMixerDevice>(std::vector<MixerElementInfo>{
        {"Master", 2, true, 0, 65535, true},
        {"PCM", 2, true, 0, 65535, true},
        {"Line", 2, true, 0, 65535, true},
    });
}

std::vector<MixerElementInfo> MemoryMixerDevice::Elements() const {
    std::lock_guard lock(m_lock);
    std::vector<MixerElementInfo> out;
    for (const auto& e : m_elements)
        out.push_back(e.info);
    return out;
}

bool MemoryMixerDevice::GetVolume(size_t element, std::vector<long>* values) {
    std::lock_guard lock(m_lock);
    if (element >= m_elements.size() || !m_elements[element].info.hasVolume)
        return false;
    *values = m_elements[element].values;
    return true;
}

bool MemoryMixerDevice::SetVolume(size_t element, const std::vector<long>& values) {
    {
        std::lock_guard lock(m_lock);
        if (element >= m_elements.size() || !m_elements[element].info.hasVolume)
            return false;
        Element& e = m_elements[element];
        // Exactly one value per channel is required; each is clamped to the range, so 70000 on
        // 0..65535 is stored as 65535 and still counts as a write.
        if (values.size() != e.values.size())
            return false;
        for (size_t c = 0; c < values.size(); ++c)
            e.values[c] = std::clamp(values[c], e.info.minimum, e.info.maximum);
        ++m_writes;
    }
    // Called outside the locked block because Notify locks m_lock again, and a std::mutex cannot
    // be taken twice by one thread.
    Notify();
    return true;
}

bool MemoryMixerDevice::GetSwitch(size_t element, bool* on) {
    std::lock_guard lock(m_lock);
    if (element >= m_elements.size() || !m_elements[element].info.hasSwitch)
        return false;
    *on = m_elements[element].on;
    return true;
}

bool MemoryMixerDevice::SetSwitch(size_t element, bool on) {
    {
        std::lock_guard lock(m_lock);
        if (element >= m_elements.size() || !m_elements[element].info.hasSwitch)
            return false;
        m_elements[element].on = on;
        ++m_writes;
    }
    Notify();
    return true;
}

std::unique_ptr<MixerWatch> MemoryMixerDevice::Watch() {
    // Each call gives a new watch, and every write signals all of them, including the watch of the
    // caller that wrote.
    auto watch = std::make_unique<EventWatch>(this);
    std::lock_guard lock(m_lock);
    m_watches.push_back(watch.get());
    return watch;
}

// Returns the first element with this exact name.
int MemoryMixerDevice::Find(const std::string& name) const {
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].info.name == name)
            return static_cast<int>(i);
    return -1;
}

int MemoryMixerDevice::WriteCount() const {
    std::lock_guard lock(m_lock);
    return m_writes;
}

void MemoryMixerDevice::Notify() {
    std::lock_guard lock(m_lock);
    for (EventWatch* w : m_watches)
        w->Signal();
}

void MemoryMixerDevice::Forget(EventWatch* watch) {
    std::lock_guard lock(m_lock);
    std::erase(m_watches, watch);
}
