#pragma once

#include "common/UniqueHandle.h"
#include "common/win32/WindowsApi.h"

// An owned kernel handle (process, thread, event) closed with CloseHandle.
using ProcessHandle = UniqueHandle<HANDLE, &::CloseHandle>;
