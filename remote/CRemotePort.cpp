#include "remote/CRemotePort.h"

#include "common/RemotePortSettings.h"
#include "common/SettingsLayout.h"
#include "remote/RemoteKeyTable.h"
#include "remote/RemoteResources.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <system_error>

namespace {

// Reopening a device that went away: every second for the first ten tries (an adapter pulled
// out and plugged back in), then every five seconds for as long as the port stays open.
constexpr int kQuickReopenTries = 10;
constexpr int kQuickReopenMs = 1000;
constexpr int kSlowReopenMs = 5000;

} // namespace

// One key handed to the owner. Shared by the reader (which waits on it), the queued call
// (which runs on the owner's thread, possibly after the port is gone) and Close (which
// cancels it).
struct CRemotePort::PendingSend {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;      // the owner ran the work
    bool cancelled = false; // Close gave up on it; the work must not run any more
};

CRemotePort::CRemotePort(RemotePortOwner* owner) : m_ownerWnd(owner) {}

CRemotePort::~CRemotePort() {
    Close();
}

std::string CRemotePort::DevicePathOf(const std::string& portName) {
    for (int index = 0; index < 2; ++index) {
        if (portName == settings::kPortNames[index])
            return settings::PortDevice(index);
    }
    return {};
}

BOOL CRemotePort::Open(const char* portName, DWORD baudRate, BYTE parity, BYTE byteSize,
                       BYTE stopBits) {
    Close();
    m_connected = 0;
    m_portName = portName != nullptr ? portName : "";
    m_devicePath = DevicePathOf(m_portName);
    if (!m_hComm.Open(m_devicePath)) {
        // The serial layer leaves errno as its open(2) of the device set it.
        if (errno == EACCES)
            TellDenied();
        return FALSE;
    }
    m_hComm.Purge();
    m_settings = SerialSettings{};
    m_settings.baudRate = baudRate;
    m_settings.parity = parity;
    m_settings.byteSize = byteSize;
    m_settings.stopBits = stopBits;
    if (!m_hComm.Configure(m_settings)) {
        m_hComm.Close();
        return FALSE;
    }
    m_connected = 1;
    m_receiverAttached = true;
    {
        std::lock_guard lock(m_sendMutex);
        m_sendsCancelled = false;
    }
    m_readerRunning = true;
    try {
        m_readerThread = std::thread(ReaderThread, this);
    } catch (const std::system_error&) {
        m_readerRunning = false;
        Close();
        return FALSE;
    }
    return TRUE;
}

void CRemotePort::Close() {
    m_connected = 0;
    CancelSends();
    m_hComm.Wake();
    if (m_readerThread.joinable())
        m_readerThread.join();
    m_receiverAttached = false;
    m_hComm.Purge();
    m_hComm.Close();
}

void CRemotePort::CancelSends() {
    std::shared_ptr<PendingSend> pending;
    {
        std::lock_guard lock(m_sendMutex);
        m_sendsCancelled = true;
        pending = m_pending;
    }
    if (pending) {
        {
            std::lock_guard lock(pending->mutex);
            pending->cancelled = true;
        }
        pending->changed.notify_all();
    }
}

bool CRemotePort::SendToOwner(std::function<void()> work) {
    auto pending = std::make_shared<PendingSend>();
    {
        std::lock_guard lock(m_sendMutex);
        if (m_sendsCancelled)
            return false;
        m_pending = pending;
    }
    // The call holds no pointer to this object: it may run after the port is released.
    m_ownerWnd->Queue([pending, work = std::move(work)] {
        {
            std::lock_guard lock(pending->mutex);
            if (pending->cancelled)
                return;
        }
        work();
        {
            std::lock_guard lock(pending->mutex);
            pending->done = true;
        }
        pending->changed.notify_all();
    });
    bool done = false;
    {
        std::unique_lock lock(pending->mutex);
        pending->changed.wait(lock, [&] { return pending->done || pending->cancelled; });
        done = pending->done;
    }
    std::lock_guard lock(m_sendMutex);
    m_pending.reset();
    return done;
}

DWORD CRemotePort::ReadAvailable(BYTE* buffer, DWORD maximum) {
    if (m_hComm.QueuedBytes() == 0)
        return 0;
    const ssize_t n = m_hComm.Read(buffer, maximum);
    // A terminal keeps no error state to clear: a failed read simply gave nothing.
    return n > 0 ? static_cast<DWORD>(n) : 0;
}

void CRemotePort::TranslateCodes(const BYTE* bytes, DWORD count) {
    RemotePortOwner* owner = m_ownerWnd;
    for (DWORD i = 0; i < count; ++i) {
        const WORD vk = RemoteKeyOf(bytes[i]);
        if (!SendToOwner([owner, vk] { owner->Deliver(WM_REMOTE_KEY, vk, 0); }))
            return; // closing: the rest of the bytes are discarded with the queues
    }
}

DWORD CRemotePort::ReaderThread(CRemotePort* port) {
    if (!port->m_hComm.IsTerminal()) {
        const std::string text = std::string(kPortInitFailed) + port->m_portName;
        RemotePortOwner* owner = port->m_ownerWnd;
        port->SendToOwner([owner, text] { owner->ShowPortMessage(text); });
        port->m_readerRunning = false;
        return 0;
    }
    std::array<BYTE, 2048> buffer;
    for (;;) {
        if (!port->ReadUntilGone(buffer.data(), buffer.size()))
            break; // closed
        if (!port->ReopenWithBackOff())
            break; // closed while the device was away
    }
    port->m_readerRunning = false;
    return 1;
}

bool CRemotePort::ReadUntilGone(BYTE* buffer, DWORD size) {
    while (m_connected.load() == 1) {
        const SerialPort::WaitResult result = m_hComm.Wait();
        if (result == SerialPort::WaitResult::Woken)
            continue;
        if (result == SerialPort::WaitResult::Failed)
            return true;
        DWORD n = 0;
        bool gotAny = false;
        do {
            n = ReadAvailable(buffer, size);
            TranslateCodes(buffer, n);
            gotAny = gotAny || n != 0;
        } while (n != 0 && m_connected.load() == 1);
        if (result == SerialPort::WaitResult::Input && !gotAny) {
            // Readable yet nothing queued: a read tells late bytes from a device that failed,
            // which would otherwise wake the wait at once, forever.
            const ssize_t r = m_hComm.Read(buffer, size);
            if (r > 0)
                TranslateCodes(buffer, static_cast<DWORD>(r));
            else if ((r < 0 && errno != EAGAIN) || !m_hComm.IsTerminal())
                return true;
        }
        // A device that went away stays hung up: it has to be opened again.
        if (result == SerialPort::WaitResult::HungUp)
            return true;
    }
    return false;
}

bool CRemotePort::ReopenWithBackOff() {
    m_hComm.CloseDevice();
    SetReceiverAttached(false);
    bool deniedTold = false;
    for (int tries = 0; m_connected.load() == 1; ++tries) {
        // Only Close wakes this wait; the loop's condition then ends it.
        const int delay = tries < kQuickReopenTries ? kQuickReopenMs : kSlowReopenMs;
        if (m_hComm.Wait(delay) != SerialPort::WaitResult::TimedOut)
            continue;
        if (!m_hComm.Reopen(m_devicePath)) {
            // A device back under a mode this user may not open: said once, and the tries go
            // on (its permissions may yet change).
            const bool denied = errno == EACCES;
            if (denied && !deniedTold)
                TellDenied();
            deniedTold = denied;
            continue;
        }
        m_hComm.Purge();
        if (!m_hComm.Configure(m_settings)) {
            m_hComm.CloseDevice();
            continue;
        }
        SetReceiverAttached(true);
        return true;
    }
    return false;
}

void CRemotePort::TellDenied() {
    // The call holds no pointer to this object.
    RemotePortOwner* owner = m_ownerWnd;
    owner->Queue([owner, path = m_devicePath] { owner->OnPortDenied(path); });
}

void CRemotePort::SetReceiverAttached(bool attached) {
    m_receiverAttached = attached;
    // The call holds no pointer to this object; the owner reads the state when it runs.
    RemotePortOwner* owner = m_ownerWnd;
    owner->Queue([owner] { owner->OnReceiverChanged(); });
}
