// The runtime's manifest as the system's loader reads it: the systems it is
// made for, the rights it asks for and how it takes the display's scale.
#include "e2e/E2ePaths.h"

#include "common/UniqueHandle.h"
#include "common/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace e2e {
namespace {

// ReleaseActCtx is declared WINAPI, so this wrapper supplies a function of the default calling
// convention whose address can stand as UniqueHandle's template argument.
void releaseContext(HANDLE context) {
    ReleaseActCtx(context);
}
using ActivationContext = UniqueHandle<HANDLE, &releaseContext>;

class ManifestTest : public ::testing::Test {
protected:
    // Builds an activation context from the runtime's file without starting it or activating the
    // context; the tests then query the handle. `exe` has to outlive the CreateActCtxW call
    // because lpSource points into its buffer. A fatal failure here keeps the test body from
    // running.
    void SetUp() override {
        const std::wstring exe = runtimePath().wstring();
        ACTCTXW description{};
        description.cbSize = sizeof description;
        // lpResourceName is only read when this flag is set.
        description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        description.lpSource = exe.c_str();
        description.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        context_.reset(CreateActCtxW(&description));
        ASSERT_TRUE(context_.valid()) << "the loader rejects the manifest: error " << GetLastError();
    }

    // A setting of the application's windowsSettings, as the loader read it.
    std::wstring setting(const wchar_t* nameSpace, const wchar_t* name) {
        using QuerySettingsFn = BOOL(WINAPI*)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);
        const auto query = reinterpret_cast<QuerySettingsFn>(reinterpret_cast<std::uintptr_t>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryActCtxSettingsW")));
        // A missing function is reported here, while a failed query just gives an empty string,
        // which the caller's comparison then reports as a mismatch.
        if (query == nullptr) {
            ADD_FAILURE() << "no QueryActCtxSettingsW";
            return {};
        }
        wchar_t text[256] = {};
        SIZE_T written = 0;
        // The size is counted in characters, not bytes. A value that does not fit in 256 with its
        // terminator makes the query fail and so reads as empty.
        if (!query(0, context_.get(), nameSpace, name, text, std::size(text), &written)) {
            return {};
        }
        return text;
    }

    template <typename Info>
    std::vector<std::byte> information(ULONG infoClass) {
        SIZE_T needed = 0;
        // This call has no buffer and is expected to fail; it is made for the size it leaves in
        // `needed`.
        QueryActCtxW(0, context_.get(), nullptr, infoClass, nullptr, 0, &needed);
        // At least one whole Info, zero-filled, so the callers' memcpy stays inside the buffer
        // even when the query fails and the bytes are all zero.
        std::vector<std::byte> bytes(std::max<SIZE_T>(needed, sizeof(Info)));
        if (!QueryActCtxW(0, context_.get(), nullptr, infoClass, bytes.data(), bytes.size(), &needed)) {
            ADD_FAILURE() << "QueryActCtxW " << infoClass << " failed: " << GetLastError();
        }
        return bytes;
    }

    ActivationContext context_;
};

TEST_F(ManifestTest, DeclaresEverySystemFromVistaOn) {
    const auto bytes = information<ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION>(
        CompatibilityInformationInActivationContext);
    // The element count is the structure's first field, so it can be copied from the start of the
    // bytes whatever the size of the elements after it.
    DWORD count = 0;
    std::memcpy(&count, bytes.data(), sizeof count);
    EXPECT_EQ(count, 5u);
    // Looked for by their bytes: the element's size differs between the system's headers.
    const GUID systems[] = {
        {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}}, // Vista
        {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}, // 7
        {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}, // 8
        {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}, // 8.1
        {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}, // 10 and 11
    };
    for (const GUID& system : systems) {
        const auto* first = reinterpret_cast<const std::byte*>(&system);
        // The search tries every byte offset. With the count at 5 and five different GUIDs to be
        // found, a lost or replaced entry shows up here.
        const bool found =
            std::search(bytes.begin(), bytes.end(), first, first + sizeof system) != bytes.end();
        EXPECT_TRUE(found) << std::hex << system.Data1;
    }
}

TEST_F(ManifestTest, AsksForTheUsersOwnRights) {
    const auto bytes =
        information<ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION>(RunlevelInformationInActivationContext);
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    std::memcpy(&level, bytes.data(), sizeof level);
    // The program runs with the rights of whoever starts it, with no elevation prompt.
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);
}

TEST_F(ManifestTest, TakesTheDisplaysScalePerMonitorOrSystemWide) {
    // dpiAwareness is a list in order of preference: a system takes the first item it knows.
    // Systems that do not know this setting fall back on dpiAware below.
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, System");
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true");
}

} // namespace
} // namespace e2e
