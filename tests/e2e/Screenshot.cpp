#include "e2e/Screenshot.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>

namespace e2e {

namespace {

using Microsoft::WRL::ComPtr;

// COM for the calling thread while it lives, if this call started it.
class ComScope {
public:
    ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (started_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool started_;
};

// A GDI bitmap of the screen's format, freed when it goes.
class ScreenBitmap {
public:
    ScreenBitmap(HDC screen, int width, int height) : bitmap_(CreateCompatibleBitmap(screen, width, height)) {}
    ~ScreenBitmap() {
        if (bitmap_ != nullptr) {
            DeleteObject(bitmap_);
        }
    }
    ScreenBitmap(const ScreenBitmap&) = delete;
    ScreenBitmap& operator=(const ScreenBitmap&) = delete;
    [[nodiscard]] HBITMAP get() const { return bitmap_; }

private:
    HBITMAP bitmap_;
};

std::string failed(const char* step, HRESULT result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (HRESULT 0x%08lX)", step, static_cast<unsigned long>(result));
    return text;
}

// Copies the screen's pixels of `rect` into `bitmap`: under Wine the X server's picture of the window.
bool copyScreen(HDC screen, const RECT& rect, HBITMAP bitmap) {
    HDC memory = CreateCompatibleDC(screen);
    if (memory == nullptr) {
        return false;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left,
                               rect.top, SRCCOPY) != 0;
    SelectObject(memory, old); // WIC takes the bitmap only once no device context holds it
    DeleteDC(memory);
    return copied;
}

// Encodes `bitmap` as a PNG file with the Windows Imaging Component.
std::string encodePng(HBITMAP bitmap, const std::filesystem::path& file) {
    const ComScope com;
    ComPtr<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    if (FAILED(hr)) {
        return failed("creating the imaging factory", hr);
    }
    ComPtr<IWICBitmap> source;
    if (hr = factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &source); FAILED(hr)) {
        return failed("taking the bitmap", hr);
    }
    ComPtr<IWICStream> stream;
    if (hr = factory->CreateStream(&stream); FAILED(hr)) {
        return failed("creating the stream", hr);
    }
    if (hr = stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE); FAILED(hr)) {
        return failed(("opening " + file.string()).c_str(), hr);
    }
    ComPtr<IWICBitmapEncoder> encoder;
    if (hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder); FAILED(hr)) {
        return failed("creating the PNG encoder", hr);
    }
    if (hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache); FAILED(hr)) {
        return failed("starting the encoder", hr);
    }
    ComPtr<IWICBitmapFrameEncode> frame;
    if (hr = encoder->CreateNewFrame(&frame, nullptr); FAILED(hr)) {
        return failed("creating the frame", hr);
    }
    if (hr = frame->Initialize(nullptr); FAILED(hr)) {
        return failed("starting the frame", hr);
    }
    if (hr = frame->WriteSource(source.Get(), nullptr); FAILED(hr)) {
        return failed("writing the pixels", hr);
    }
    if (hr = frame->Commit(); FAILED(hr)) {
        return failed("finishing the frame", hr);
    }
    if (hr = encoder->Commit(); FAILED(hr)) {
        return failed("finishing the file", hr);
    }
    return {};
}

} // namespace

std::string saveScreenshot(HWND window, const std::filesystem::path& file) {
    RECT rect{};
    if (!GetWindowRect(window, &rect) || rect.right <= rect.left || rect.bottom <= rect.top) {
        return "the window has no rectangle";
    }
    // The screen shows the window only once it has painted; nothing tells when that is done.
    Sleep(300);

    HDC screen = GetDC(nullptr);
    const ScreenBitmap bitmap(screen, rect.right - rect.left, rect.bottom - rect.top);
    const bool copied = bitmap.get() != nullptr && copyScreen(screen, rect, bitmap.get());
    ReleaseDC(nullptr, screen);
    if (!copied) {
        return "the screen could not be copied";
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return encodePng(bitmap.get(), file);
}

} // namespace e2e
