#pragma once

// Ids of the runtime's resources and controls; shared by the resource script and the code.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_TRAINER_DIALOG 102
#define IDR_MAINFRAME 128
#define IDI_UNREACHABLE 131
#define IDD_HOTKEY_DIALOG 132
#define IDI_REACHABLE 133

#define IDC_ENTRY_LIST 1002
#define IDC_SET_VALUE 1003
#define IDC_SET_HOTKEY 1004
#define IDC_VALUE 1005
#define IDC_VALUE_LABEL 1006
#define IDC_STATUS 1007
#define IDC_EDIT_NOW 1095
#define IDC_KEYS 1096
#define IDC_HOTKEY_HELP 1097

#define IDM_ABOUTBOX 0x0010
