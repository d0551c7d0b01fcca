#include "input/linux/XRawKeys.h"

#include "input/linux/NativeKeyCodes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <mutex>

namespace {

// Xlib's answer to a broken connection is to print and exit the process, in
// the error handler, which is one for the whole process, and then again in
// the display's exit handler. Ours returns for our own displays, and leaves
// every other display (a window's) to the handler that was there before.
std::mutex ownDisplaysMutex; // guards ownDisplays; held for no call into Xlib
std::vector<Display*> ownDisplays;
XIOErrorHandler previousHandler = nullptr;

int onBrokenConnection(Display* display) {
    {
        const std::lock_guard lock(ownDisplaysMutex);
        if (std::ranges::find(ownDisplays, display) != ownDisplays.end()) {
            return 0;
        }
    }
    return previousHandler != nullptr ? previousHandler(display) : 0;
}

void markLost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

void installHandlerOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // libX11 1.8 does this itself; an older one needs it before two threads use it.
        XInitThreads();
        previousHandler = XSetIOErrorHandler(&onBrokenConnection);
    });
}

} // namespace

void XRawKeys::Close::operator()(_XDisplay* display) const {
    {
        const std::lock_guard lock(ownDisplaysMutex);
        std::erase(ownDisplays, display);
    }
    XCloseDisplay(display);
}

std::unique_ptr<XRawKeys> XRawKeys::open(const std::string& displayName) {
    installHandlerOnce();
    std::unique_ptr<_XDisplay, Close> display(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()));
    if (!display) {
        return nullptr;
    }
    {
        const std::lock_guard lock(ownDisplaysMutex);
        ownDisplays.push_back(display.get());
    }
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error)) {
        return nullptr;
    }
    // 2.2 or later: only a client that says it knows 2.1 gets raw events while another holds a grab.
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display.get(), &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    // The master keyboard tells each key once, whichever device it came from.
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display.get(), DefaultRootWindow(display.get()), &mask, 1);
    XFlush(display.get());
    return std::unique_ptr<XRawKeys>(new XRawKeys(std::move(display), opcode));
}

XRawKeys::XRawKeys(std::unique_ptr<_XDisplay, Close> display, int opcode)
    : display_(std::move(display)), opcode_(opcode) {
    XSetIOErrorExitHandler(display_.get(), &markLost, &lost_);
}

XRawKeys::~XRawKeys() = default;

void XRawKeys::addPollFds(std::vector<pollfd>& fds) const {
    if (!lost_) {
        fds.push_back(pollfd{ConnectionNumber(display_.get()), POLLIN, 0});
    }
}

bool XRawKeys::queued() {
    return !lost_ && XEventsQueued(display_.get(), QueuedAlready) > 0;
}

KeySource::Loss XRawKeys::take(std::vector<KeyEvent>& out) {
    Display* display = display_.get();
    // XPending reads what the socket holds without waiting; a broken connection sets lost_ inside it.
    while (!lost_ && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != opcode_ || !XGetEventData(display, &cookie)) {
            continue;
        }
        if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
            // Raw events are the device's own: the server's autorepeat never makes one.
            const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
            if (const auto scanCode = scanCodeOfXKeycode(static_cast<uint32_t>(raw->detail))) {
                out.push_back(KeyEvent{*scanCode, cookie.evtype == XI_RawKeyPress});
            }
        }
        XFreeEventData(display, &cookie);
    }
    return lost_ ? Loss::Gone : Loss::Nothing;
}

bool XRawKeys::keysDown(KeyStates& state) {
    if (lost_) {
        return false;
    }
    char keys[32] = {};
    XQueryKeymap(display_.get(), keys);
    if (lost_) {
        return false;
    }
    for (uint32_t keycode = 0; keycode < 256; ++keycode) {
        if ((static_cast<unsigned char>(keys[keycode / 8]) >> (keycode % 8)) & 1u) {
            if (const auto scanCode = scanCodeOfXKeycode(keycode)) {
                state[*scanCode] = 0x80;
            }
        }
    }
    return true;
}
