#pragma once

// A mixer device held in memory: the elements it is built with, their values, and a change
// report to every watch (an eventfd each) whenever a value is written, as a sound card reports
// changes to every open handle. Tests build one with the elements they need and change it
// "from another program" by calling its setters directly. Safe to call from any thread.

#include "platform/mixer/MixerDevice.h"

#include <mutex>

class MemoryMixerDevice : public MixerDevice {
public:
    explicit MemoryMixerDevice(std::vector<MixerElementInfo> elements,
                               std::string name = "Memory mixer");
    ~MemoryMixerDevice() override;

    // A device like a plain sound card: stereo "Master" and "Line" on 0..65535, each with a
    // playback switch, and a stereo "PCM".
    static std::shared_ptr<MemoryMixerDevice> SoundCard();

    std::string Name() const override { return m_name; }
    std::vector<MixerElementInfo> Elements() const override;
    bool GetVolume(size_t element, std::vector<long>* values) override;
    bool SetVolume(size_t element, const std::vector<long>& values) override;
    bool GetSwitch(size_t element, bool* on) override;
    bool SetSwitch(size_t element, bool on) override;
    std::unique_ptr<MixerWatch> Watch() override;

    // Index of the element with this name, -1 when there is none.
    int Find(const std::string& name) const;
    // How many writes reached the device (each SetVolume / SetSwitch call that succeeded).
    int WriteCount() const;

private:
    class EventWatch;
    void Notify();
    void Forget(EventWatch* watch);

    struct Element {
        MixerElementInfo info;
        std::vector<long> values;
        bool on = true;
    };

    const std::string m_name;
    mutable std::mutex m_lock; // guards everything below
    std::vector<Element> m_elements;
    std::vector<EventWatch*> m_watches;
    int m_writes = 0;
};
