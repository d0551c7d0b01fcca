// input_probe.exe: which way of following the keyboard in the background sees
// every key, and how soon. Run the listener, then the sender in another process:
//   input_probe.exe listen SECONDS   DirectInput 3 buffered data with event
//                                    notification (background, non-exclusive) on
//                                    one thread, raw input (RIDEV_INPUTSINK) on a
//                                    window of the main thread; prints every F1
//                                    key-down each of them saw, with its time
//   input_probe.exe send TAPS TAP_MS GAP_MS   taps F1 TAPS times through SendInput
//                                    (scan code and virtual key, as a keyboard
//                                    does), TAP_MS down and GAP_MS up, and prints
//                                    the time of each key-down
// Times are QueryPerformanceCounter ticks, which both processes share.
#include "common/win32/WindowsApi.h"

// dinput.h reads this macro to choose which interfaces and structures it declares, so it has to
// come before that include; DirectInputCreateA is passed the same version.
#define DIRECTINPUT_VERSION 0x0300
#include <dinput.h>
#include <timeapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One number serves three places: DirectInput's dwOfs, raw input's MakeCode and the wScan that is
// sent.
constexpr WORD kScanF1 = 0x3B;

long long ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// In listen mode two threads print sightings, the DirectInput thread and the main thread through
// rawWindow; the lock keeps their lines whole.
std::mutex printMutex;

// Flushes after each line, so that a reader on a pipe gets it at once and not when the buffer
// fills.
void seen(const char* how, long long at) {
    std::lock_guard lock(printMutex);
    std::printf("%s %lld\n", how, at);
    std::fflush(stdout);
}

void directInputThread(HWND window, std::atomic<bool>& stop) {
    IDirectInputA* input = nullptr;
    IDirectInputDeviceA* device = nullptr;
    if (DirectInputCreateA(GetModuleHandleW(nullptr), 0x0300, &input, nullptr) != 0 ||
        input->CreateDevice(GUID_SysKeyboard, &device, nullptr) != 0) {
        std::fprintf(stderr, "no DirectInput keyboard\n");
        return;
    }
    // Auto-reset: a successful wait clears the event, so the next wait blocks until new key data
    // arrives.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DIPROPDWORD size{};
    size.diph.dwSize = sizeof size;
    size.diph.dwHeaderSize = sizeof size.diph;
    size.diph.dwHow = DIPH_DEVICE;
    // Counted in events, not bytes, and equal to the data array below, so one GetDeviceData call
    // can empty the buffer.
    size.dwData = 64;
    // Each step runs only while r is still 0, so r ends as the first result that was not. Acquire
    // comes last because DirectInput refuses these settings on an acquired device.
    HRESULT r = device->SetDataFormat(&c_dfDIKeyboard);
    r = r == 0 ? device->SetCooperativeLevel(window, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE) : r;
    r = r == 0 ? device->SetProperty(DIPROP_BUFFERSIZE, &size.diph) : r;
    r = r == 0 ? device->SetEventNotification(event) : r;
    r = r == 0 ? device->Acquire() : r;
    if (r != 0) {
        std::fprintf(stderr, "DirectInput set-up failed: 0x%08lX\n", static_cast<unsigned long>(r));
        return;
    }
    // The 100 ms timeout bounds how long an idle thread takes to notice stop, and so how long
    // listen waits in join.
    while (!stop.load()) {
        if (WaitForSingleObject(event, 100) != WAIT_OBJECT_0) {
            continue;
        }
        // Taken before the data is fetched; all events of one batch share this time.
        const long long at = ticks();
        DIDEVICEOBJECTDATA data[64];
        DWORD count = 64;
        r = device->GetDeviceData(sizeof data[0], data, &count, 0);
        // A success code: some events were lost, but those returned are still valid and are
        // examined below.
        if (r == DI_BUFFEROVERFLOW) {
            seen("di-overflow", at);
        }
        for (DWORD i = 0; i < count; ++i) {
            // Bit 0x80 is set on a press and clear on a release, so dwData 0x80 is printed and
            // 0x00 is not.
            if (data[i].dwOfs == kScanF1 && (data[i].dwData & 0x80) != 0) {
                seen("di", at);
            }
        }
    }
    device->Unacquire();
    device->Release();
    input->Release();
    CloseHandle(event);
}

// Called on the main thread, from DispatchMessageW in listen's loop.
LRESULT CALLBACK rawWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUT) {
        const long long at = ticks();
        RAWINPUT raw{};
        UINT size = sizeof raw;
        if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) !=
                static_cast<UINT>(-1) &&
            raw.header.dwType == RIM_TYPEKEYBOARD && raw.data.keyboard.MakeCode == kScanF1 &&
            (raw.data.keyboard.Flags & RI_KEY_BREAK) == 0) {
            seen("raw", at);
        }
    }
    // WM_INPUT goes on to DefWindowProcW as well, which does the system's clean-up for it.
    return DefWindowProcW(window, message, wParam, lParam);
}

int listen(int seconds) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = rawWindow;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"input_probe";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"input probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    RAWINPUTDEVICE device{};
    device.usUsagePage = 1; // generic desktop
    device.usUsage = 6;     // keyboard
    // Delivers input even while another window is in the foreground; this flag requires
    // hwndTarget.
    device.dwFlags = RIDEV_INPUTSINK;
    device.hwndTarget = window;
    if (!RegisterRawInputDevices(&device, 1, sizeof device)) {
        std::fprintf(stderr, "RegisterRawInputDevices failed: %lu\n", GetLastError());
    }
    std::atomic<bool> stop{false};
    std::thread di(directInputThread, window, std::ref(stop));
    std::printf("READY\n");
    std::fflush(stdout);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    for (;;) {
        const DWORD now = GetTickCount();
        // The signed difference survives the wrap of GetTickCount: with end 0x100 and now
        // 0xFFFFFF00 it is 512 ms left, where now >= end would stop at once.
        if (static_cast<int32_t>(end - now) <= 0) {
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        // Empties the queue each time, because the wait above does not wake for messages that an
        // earlier peek left behind.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }
    stop = true;
    di.join();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Turns tick differences into time: at 10,000,000 per second, 25,000 ticks are 2.5 ms.
    std::printf("frequency %lld\n", frequency.QuadPart);
    return 0;
}

bool sendKey(WORD scan, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(MapVirtualKeyW(scan, MAPVK_VSC_TO_VK));
    input.ki.wScan = scan;
    input.ki.dwFlags = down ? 0u : static_cast<DWORD>(KEYEVENTF_KEYUP);
    return SendInput(1, &input, sizeof input) == 1;
}

int send(int taps, int tapMs, int gapMs) {
    HWND window = CreateWindowExW(0, L"STATIC", L"input probe sender", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200,
                                  100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Tries for about a second (50 times 20 ms), then goes on either way. Holding the foreground
    // here puts the listener in the background.
    for (int i = 0; i < 50 && GetForegroundWindow() != window; ++i) {
        SetForegroundWindow(window);
        Sleep(20);
    }
    // Without the 1 ms timer period, short TAP_MS and GAP_MS sleeps would be stretched to the
    // coarser default tick.
    timeBeginPeriod(1);
    for (int i = 0; i < taps; ++i) {
        const long long at = ticks(); // SendInput returns once the hooks saw the key: take the time before
        sendKey(kScanF1, true);
        // Printed after the key is sent, so writing the line does not add to the measured delay.
        seen("sent", at);
        Sleep(static_cast<DWORD>(tapMs));
        sendKey(kScanF1, false);
        Sleep(static_cast<DWORD>(gapMs));
    }
    timeEndPeriod(1);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "listen") == 0) {
        return listen(std::atoi(argv[2]));
    }
    if (argc >= 5 && std::strcmp(argv[1], "send") == 0) {
        return send(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    std::fprintf(stderr, "usage: input_probe listen SECONDS | send TAPS TAP_MS GAP_MS\n");
    return 2;
}
