#include "app/win32/TrainerDialog.h"

#include "app/Startup.h"
#include "app/res/resource.h"
#include "app/win32/AboutDialog.h"
#include "app/win32/HotkeyDialog.h"
#include "app/win32/OwnedDialogs.h"
#include "app/win32/SelectionChange.h"
#include "app/win32/TrainerRuntime.h"
#include "common/win32/WideText.h"
#include "app/win32/Win32StartupHost.h"
#include "engine/EntryActions.h"
#include "engine/RowTexts.h"
#include "model/PackageReader.h"

#include <commctrl.h>

#include <string>
#include <string_view>

TrainerDialog::TrainerDialog(TrainerRuntime& runtime)
    : runtime_(runtime), icon_(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

TrainerDialog::~TrainerDialog() {
    // The background threads use this window's queue, boxes and list: they end first.
    runtime_.stopBackground();
    // Nothing of this window may stay in the model once the window is gone.
    runtime_.trainer.list = nullptr;
    runtime_.trainer.ownerWindow = nullptr;
    runtime_.trainer.valueBox = nullptr;
    runtime_.trainer.statusLine = nullptr;
    runtime_.keptBindings.reportTo(nullptr);
}

INT_PTR TrainerDialog::run() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TRAINER_DIALOG), nullptr, dialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK TrainerDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<TrainerDialog*>(lParam)->window_ = window;
    }
    auto* self = reinterpret_cast<TrainerDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        // Nothing may leave a window procedure; a failed handler leaves the window as it is.
        return FALSE;
    }
}

INT_PTR TrainerDialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog();
    case WM_SYSCOMMAND:
        return onSysCommand(wParam) ? TRUE : FALSE;
    case WM_PAINT:
        return onPaint() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(icon_);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SET_VALUE:
            if (HIWORD(wParam) == BN_CLICKED) {
                onSetValue();
            }
            return TRUE;
        case IDC_SET_HOTKEY:
            if (HIWORD(wParam) == BN_CLICKED) {
                onSetHotkey();
            }
            return TRUE;
        case IDC_VALUE:
            if (HIWORD(wParam) == EN_CHANGE) {
                onValueChanged();
            }
            return TRUE;
        case IDOK:
        case IDCANCEL:
            end(LOWORD(wParam));
            return TRUE;
        default:
            break;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == IDC_ENTRY_LIST && header->code == LVN_ITEMCHANGED) {
            if (concernsSelectedRow(header->hwndFrom, *reinterpret_cast<const NMLISTVIEW*>(lParam))) {
                onItemChanged();
            }
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        break;
    }
    case WM_DPICHANGED:
        if (entryList) {
            entryList->changeDpi(LOWORD(wParam));
        }
        if (statusBar_) {
            statusBar_->changeDpi(LOWORD(wParam));
        }
        return FALSE; // the system still moves and scales the dialog itself
    case WM_SIZE:
        if (statusBar_) {
            statusBar_->fit();
        }
        return FALSE;
    case UiQueue::kMessage:
        queue_.drain();
        onItemChanged(); // a hotkey may have switched the selected row's entry
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

BOOL TrainerDialog::onInitDialog() {
    queue_.attach(window_);
    Trainer& trainer = runtime_.trainer;

    if (HMENU menu = GetSystemMenu(window_, FALSE)) {
        wchar_t about[128] = {};
        if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 128) > 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    valueBox_ = std::make_unique<ValueBoxMirror>(*runtime_.codePage);
    trainer.valueBox = valueBox_.get();
    boxes_ = std::make_unique<Win32MessageBoxes>(window_);
    entryList = std::make_unique<ListViewRows>(GetDlgItem(window_, IDC_ENTRY_LIST), queue_,
                                               [this](int row) { runtime_.trainer.refreshRow(row); });
    statusBar_ = std::make_unique<StatusBar>(window_, queue_);
    runtime_.keptBindings.reportTo(statusBar_.get());
    trainer.statusLine = statusBar_.get();

    PackageReader package(*runtime_.files, runtime_.unownedBoxes);
    Win32StartupHost host(window_, [this] { runtime_.startBackground(window_, *boxes_, queue_); });
    StartupContext context{trainer, *entryList, *entryList, *boxes_, *runtime_.files, package, host,
                           *runtime_.codePage, &runtime_.keptBindings};
    (void)startTrainer(context);

    ensureSelection(trainer);
    return TRUE;
}

bool TrainerDialog::onSysCommand(WPARAM command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        AboutDialog::run(window_);
        return true;
    }
    return false;
}

bool TrainerDialog::onPaint() {
    if (!IsIconic(window_)) {
        return false;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(window_, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, icon_);
    EndPaint(window_, &paint);
    return true;
}

int TrainerDialog::firstSelectedRow() const {
    return entryList ? entryList->nextSelected(-1) : -1;
}

void TrainerDialog::onSetValue() {
    const int row = firstSelectedRow();
    if (row >= 0) {
        applyRowAction(runtime_.trainer, row);
        // The list notifies a change only when the row's first column really
        // changes, so the caption would keep the entry's old state.
        onItemChanged();
    }
}

void TrainerDialog::onSetHotkey() {
    const int row = firstSelectedRow();
    Trainer& trainer = runtime_.trainer;
    {
        std::lock_guard lock(trainer.mutex);
        if (row < 0 || static_cast<size_t>(row) >= trainer.rowHotkeys.size()) {
            return;
        }
        runtime_.hotkeyCapture = trainer.rowHotkeys[static_cast<size_t>(row)];
    }
    HotkeyDialog dialog(runtime_);
    if (dialog.run(window_) == IDOK) {
        {
            std::lock_guard lock(trainer.mutex);
            trainer.rowHotkeys[static_cast<size_t>(row)] = runtime_.hotkeyCapture;
        }
        // Kept for the next start; a file that cannot be written only means it is not, said on the status line.
        (void)runtime_.keptBindings.remember(trainer, row);
    }
    trainer.refreshRow(row);
}

void TrainerDialog::onItemChanged() {
    if (!entryList) {
        return;
    }
    if (entryList->itemCount() == 0) {
        return;
    }
    const int row = firstSelectedRow();
    if (row < 0) {
        return;
    }
    // A row whose key has no entry counts as a fresh record: a SetValue entry.
    EntryKind kind = EntryKind::SetValue;
    bool active = false;
    std::string label; // an add's button: what it adds
    const uint32_t key = entryList->itemKey(row); // asked of the list before the lock is taken
    {
        Trainer& trainer = runtime_.trainer;
        std::lock_guard lock(trainer.mutex);
        if (const ConfirmedAdress* entry = trainer.entries.lookup(key)) {
            kind = entry->kind();
            active = entry->active != 0;
            // An injection (or several patches) stands on an Inert record and switches like a Toggle.
            const ExtendedEntry* extended = trainer.extendedOf(key);
            if (extended != nullptr && extended->writesUnit()) {
                kind = EntryKind::Toggle;
            }
            // An add stands on one too, and takes nothing from the value box.
            if (extended != nullptr && extended->kind == ExtendedEntry::Kind::Add) {
                label = addButtonText(extended->amount);
                kind = EntryKind::Toggle;
            }
        }
    }
    HWND button = GetDlgItem(window_, IDC_SET_VALUE);
    switch (kind) {
    case EntryKind::SetValue:
        ShowWindow(GetDlgItem(window_, IDC_VALUE_LABEL), SW_SHOW);
        ShowWindow(GetDlgItem(window_, IDC_VALUE), SW_SHOW);
        SetWindowTextW(button, wide("Установить значение").c_str());
        break;
    case EntryKind::Toggle:
    case EntryKind::Swap:
        ShowWindow(GetDlgItem(window_, IDC_VALUE_LABEL), SW_HIDE);
        ShowWindow(GetDlgItem(window_, IDC_VALUE), SW_HIDE);
        if (label.empty()) {
            label = active ? "Деактивировать" : "Активировать";
        }
        SetWindowTextW(button, wide(label).c_str());
        break;
    case EntryKind::Inert:
        break; // the controls keep what the previous row left
    }
}

void TrainerDialog::onValueChanged() {
    HWND edit = GetDlgItem(window_, IDC_VALUE);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    valueBox_->changed(utf8(text));
}

void TrainerDialog::end(int result) {
    // Closed while a dialog of ours is open over it (a close request reaches a
    // disabled window too): that dialog ends first, or its modal loop would
    // keep the program running, a capture run's dialog until the user answers it.
    cancelOwnedDialogs(window_);
    runtime_.stopBackground();
    EndDialog(window_, result);
}
