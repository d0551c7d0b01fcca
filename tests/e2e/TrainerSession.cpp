/*
 * Carries a test through the life of a trainer and its demo game: a temp folder with copies,
 * packing, starting, passing the information box, driving the controls and reading the game's
 * memory. SetUp prepares the folder and TearDown ends both programs before deleting it. In
 * between, packing comes before starting, and the list can be read only after the main window has
 * been found, since that step creates list_. The waiting helpers return the last thing they saw
 * even when time runs out, so the caller must check it.
 */
#include "e2e/TrainerSession.h"

#include "demogame/DemoGameLayout.h"
#include "e2e/E2ePaths.h"
#include "e2e/TrainerPackages.h"
#include "model/KeptBindingsFileName.h"

#include <algorithm>
#include <cstring>

namespace e2e {

// The order of the entries decides the row numbers the tests use, and the startup test repeats the
// names, so a change here has to be made there too. The entries cover several kinds and value
// types, a pointer, a group of three and an address that is not mapped in the game.
const std::string_view kTestTrainer = R"json({
  "info": {
    "trainerTitle": "Тест-трейнер +7",
    "trainerComment": "Проверка всего трейнера",
    "targetProgram": "e2egame.exe",
    "trainerVersion": "2.5",
    "authorDate": "01.02.2027",
    "authorEmail": "e2e@example.org",
    "authorLocation": "Казань",
    "authorName": "Тестировщик",
    "authorSystem": "Windows 98 SE"
  },
  "entries": [
    {"name": "Здоровье 999", "address": "0x10000004", "valueType": "Dword", "value": "999", "kind": "Toggle"},
    {"name": "Деньги", "address": "0x10000008", "valueType": "Dword", "value": "100", "kind": "SetValue"},
    {"name": "Жизни (через указатель)", "address": "0x10000014", "valueType": "Dword", "value": "5",
     "kind": "SetValue", "indirect": true},
    {"name": "Здоровье не убывает", "address": "0x10000200", "valueType": "ByteString", "value": "90909090",
     "kind": "Swap"},
    {"name": "Снаряжение", "address": "0x1000000C", "valueType": "Word", "value": "1", "kind": "SetValue",
     "groupRole": "Head", "groupId": 1},
    {"name": "Броня", "address": "0x10000104", "valueType": "Dword", "value": "1", "kind": "SetValue",
     "groupRole": "Member", "groupId": 1},
    {"name": "Скорость", "address": "0x10000010", "valueType": "Float", "value": "1.0", "kind": "SetValue",
     "groupRole": "Member", "groupId": 1},
    {"name": "Запас", "address": "0x10001000", "valueType": "Dword", "value": "4242", "kind": "Toggle",
     "active": true},
    {"name": "Недоступно", "address": "0x70000000", "valueType": "Dword", "kind": "Inert"}
  ]
})json";

namespace {

template <typename T>
T gameValue(const ChildProcess& game, uint64_t address) {
    // Starts at zero, so a read that fails gives 0 instead of garbage. That lets startGame poll an
    // address before the game has laid out its memory.
    T value{};
    ReadProcessMemory(game.handle(), reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), &value,
                      sizeof value, nullptr);
    return value;
}

} // namespace

std::string searchingTitle() {
    return std::string(kTitle) + " - Searching...";
}

std::string foundTitlePrefix() {
    return std::string(kTitle) + " - OK; Sys = ";
}

std::string expectedSystemText() {
    OSVERSIONINFOEXW version{};
    // GetVersionExW fails unless the size is set first; the size of the larger structure is what
    // asks for the suite mask and product type.
    version.dwOSVersionInfoSize = sizeof version;
    // Wine presents itself as 7 unless its prefix is told otherwise.
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)) || version.dwPlatformId != VER_PLATFORM_WIN32_NT ||
        version.dwMajorVersion != 6 || version.dwMinorVersion != 1 || version.wProductType != VER_NT_WORKSTATION) {
        // Empty stands for a system whose exact text is not known here; appended to the title
        // prefix it leaves the prefix alone to wait for.
        return {};
    }
    const std::string edition = (version.wSuiteMask & VER_SUITE_PERSONAL) != 0 ? "Home Edition " : "Professional ";
    // With "Service Pack 1" and build 7601 on a non-personal edition this gives "Microsoft Windows
    // 7 Professional Service Pack 1 (Build 7601)". Without a service pack two spaces stand before
    // the bracket.
    return "Microsoft Windows 7 " + edition + utf8(version.szCSDVersion) + " (Build " +
           std::to_string(version.dwBuildNumber & 0xFFFF) + ")";
}

std::set<std::wstring> leftoverTempFiles() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::set<std::wstring> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty set instead of an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(temp, ec)) {
        const std::wstring name = item.path().filename().wstring();
        // Seven is "trn" plus ".tmp": the shortest name in which the two do not overlap, and long
        // enough for the step back by 4. "TRN1A.TMP" matches too, as case is ignored.
        if (name.size() >= 7 && _wcsnicmp(name.c_str(), L"trn", 3) == 0 &&
            _wcsicmp(name.c_str() + name.size() - 4, L".tmp") == 0) {
            names.insert(name);
        }
    }
    return names;
}

void TrainerSession::SetUp() {
    // Has to come before the first program starts, as Wine reads these settings at a program's
    // start.
    useWineWindowsWithoutManager();
    ASSERT_EQ(GetACP(), 1251u) << "the trainer's texts are Windows-1251: run under scripts/with-wine.sh, which sets "
                                  "LC_ALL=ru_RU.UTF-8";
    folder_ = newTempFolder();
    std::filesystem::create_directory(appDataFolder());
    // Points APPDATA into this test's folder, where keptBindingsFile looks and which TearDown
    // deletes.
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", appDataFolder().wstring().c_str()));
    runtime_ = readFileBytes(runtimePath());
    ASSERT_FALSE(runtime_.empty()) << "cannot read the runtime " << E2E_TRAINER_EXE;
    // Collects the copy errors, so a missing file fails the test with a message instead of an
    // exception.
    std::error_code ec;
    std::filesystem::copy_file(demoGamePath(), folder_ / kGameName, ec);
    ASSERT_FALSE(ec) << "cannot copy the demo game: " << ec.message();
    std::filesystem::copy_file(demoBankPath(), folder_ / demogame::kBankModule, ec);
    ASSERT_FALSE(ec) << "cannot copy the demo game's module: " << ec.message();
}

void TrainerSession::TearDown() {
    // The list's buffer lies in the trainer's process, so it is let go while that process still
    // exists.
    list_.reset();
    trainer_.terminate();
    game_.terminate();
    std::error_code ec;
    // Comes after both programs are ended, because Windows does not delete the file of a running
    // program. A failure is swallowed: it must not throw out of the teardown.
    std::filesystem::remove_all(folder_, ec);
}

std::wstring TrainerSession::folderPath(const std::string& name) const {
    return (folder_ / wide(name)).wstring();
}

std::filesystem::path TrainerSession::keptBindingsFile() const {
    return appDataFolder() / L"Trainer bindings" / wide(keptBindingsFileName(kGameName, kTitle));
}

void TrainerSession::pack(std::string_view json, const std::string& name) {
    std::string error;
    const std::vector<std::byte> archive = archiveFor(json, error);
    ASSERT_FALSE(archive.empty()) << error;
    // A fatal failure in here leaves only packArchive, not the test; callers wrap these steps in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    packArchive(archive, name);
}

void TrainerSession::packArchive(std::span<const std::byte> archive, const std::string& name) {
    const std::vector<std::byte> trainer = packagedTrainer(runtime_, archive);
    ASSERT_FALSE(trainer.empty());
    ASSERT_TRUE(writeFileBytes(folderPath(name), trainer));
}

void TrainerSession::copyRuntime(const std::string& name) {
    // The runtime goes out as it was read, with no archive appended.
    ASSERT_TRUE(writeFileBytes(folderPath(name), runtime_));
}

void TrainerSession::startTrainer(const std::string& name) {
    std::string error;
    trainer_ = ChildProcess::start(folderPath(name), L"", error);
    ASSERT_TRUE(trainer_.started()) << error;
}

void TrainerSession::startGame(const std::wstring& arguments) {
    std::string error;
    game_ = ChildProcess::start(folderPath(std::string(kGameName)), arguments, error);
    ASSERT_TRUE(game_.started()) << error;
    // First the marker in memory, then the window: before the marker is there the other addresses
    // may still read as 0.
    const bool ready = pollFor(kPatience, [&] { return gameDword(demogame::kReady) == demogame::kReadyMagic; });
    ASSERT_TRUE(ready) << "the demo game did not lay out its memory";
    gameWindow_ = pollFor(kPatience, [&] { return findTopWindow(game_.id()); });
    ASSERT_NE(gameWindow_, nullptr) << "the demo game shows no window";
    // Out of the way of the trainer's windows, which the screenshots show.
    SetWindowPos(gameWindow_, nullptr, 700, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TrainerSession::pressGameKey(uint32_t virtualKey) {
    // The key as its window receives it; the game needs no focus for that.
    ASSERT_TRUE(PostMessageW(gameWindow_, WM_KEYDOWN, virtualKey, 1));
    // Bits 30 and 31 mark a key that was down and is now released, as in a real key-up; with the
    // repeat count of 1 that makes 0xC0000001.
    ASSERT_TRUE(PostMessageW(gameWindow_, WM_KEYUP, virtualKey, 1 | 3u << 30));
}

void TrainerSession::closeGame() {
    ASSERT_TRUE(PostMessageW(gameWindow_, WM_CLOSE, 0, 0));
    // Waits for the game to end by itself, so the terminate below does not cut a normal shutdown
    // short.
    ASSERT_TRUE(game_.waitExit(kPatience).has_value()) << "the demo game did not end";
    game_.terminate();
    // The old handle names no window of the game any more; startGame sets a new one.
    gameWindow_ = nullptr;
}

void TrainerSession::passInfoBox() {
    const auto box = waitForBox(trainer_.id(), kPatience);
    ASSERT_TRUE(box.has_value()) << "no information box";
    // findBox accepts any message box, so an error box would pass for the information box without
    // this check; its text is printed on failure.
    ASSERT_EQ(box->caption, std::string(kTitle) + " About") << box->text;
    ASSERT_TRUE(pressOk(*box, kPatience));
    main_ = waitForMainWindow(trainer_.id(), kPatience);
    ASSERT_NE(main_, nullptr) << "no main window after the information box";
    // The same control id by which findMainWindow recognised the dialog, so the list is there.
    list_ = std::make_unique<RemoteListView>(GetDlgItem(main_, 1002), trainer_.id());
    ASSERT_TRUE(list_->usable());
}

void TrainerSession::openTrainer(bool withGame) {
    ASSERT_NO_FATAL_FAILURE(pack(kTestTrainer));
    // With the game, it runs before the trainer does and the call ends attached; without it the
    // trainer is left searching.
    if (withGame) {
        ASSERT_NO_FATAL_FAILURE(startGame());
    }
    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    if (withGame) {
        ASSERT_NO_FATAL_FAILURE(waitAttached());
    }
}

void TrainerSession::waitAttached() {
    const std::string found = waitTitle(foundTitlePrefix() + expectedSystemText());
    ASSERT_TRUE(found.starts_with(foundTitlePrefix())) << found;
    // The sensing pass runs every 700 ms or so: every readable row turns green.
    const auto shown = waitRows([](const std::vector<ListRow>& r) {
        // The size is checked first because rows() is empty when the list gives no answer. One
        // readable row stands for the rest here; waiting for all of them would never end, as the
        // unreachable one stays red.
        return r.size() == kRowCount && r[kRowMoney].image == kGreenTick;
    });
    // Checked again, since the wait may have run out with an empty or still red list.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kRowCount));
    ASSERT_EQ(shown[kRowMoney].image, kGreenTick);
}

std::vector<ListRow> TrainerSession::rows() {
    // No list yet and no answer both become an empty vector, which waiting code can treat as "not
    // yet".
    auto read = list_ ? list_->rows() : std::nullopt;
    return read ? std::move(*read) : std::vector<ListRow>{};
}

std::string TrainerSession::waitTitle(std::string_view expected) {
    std::string last;
    pollFor(kPatience, [&] {
        last = title();
        // An empty expectation means any title at all; otherwise a matching start is enough, so
        // text may follow.
        return expected.empty() ? !last.empty() : last.starts_with(expected);
    });
    return last;
}

void TrainerSession::selectRow(int row) {
    ASSERT_TRUE(list_->select(row));
    // Read back from the list, so later steps do not act on another row.
    ASSERT_EQ(list_->selected(), row);
}

void TrainerSession::typeValue(std::string_view text) {
    // Replaces the whole text of the box; nothing is added to what stood there.
    ASSERT_TRUE(setWindowText(control(kValueBoxId), text));
}

void TrainerSession::clickSetValue() {
    // The click is posted, so the value may not be in the game yet when this returns; tests have
    // to wait for it.
    ASSERT_TRUE(clickButton(control(kSetValueId)));
}

std::string TrainerSession::waitButtonCaption(std::string_view expected) {
    std::string last;
    pollFor(kPatience, [&] {
        last = buttonCaption();
        // Compares the whole caption, unlike waitTitle, which is content with its start.
        return last == expected;
    });
    return last;
}

uint32_t TrainerSession::gameDword(uint64_t address) const {
    return gameValue<uint32_t>(game_, address);
}

uint64_t TrainerSession::gameQword(uint64_t address) const {
    return gameValue<uint64_t>(game_, address);
}

uint16_t TrainerSession::gameWord(uint64_t address) const {
    return gameValue<uint16_t>(game_, address);
}

float TrainerSession::gameFloat(uint64_t address) const {
    return gameValue<float>(game_, address);
}

std::vector<uint8_t> TrainerSession::gameBytes(uint64_t address, size_t count) const {
    // Zero-filled to the full count, so a failed read still returns that many bytes.
    std::vector<uint8_t> bytes(count);
    ReadProcessMemory(game_.handle(), reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), bytes.data(),
                      count, nullptr);
    return bytes;
}

} // namespace e2e
