// Resource identifiers of the program: dialog templates, controls, menu
// commands, strings, bitmaps and icons.
#pragma once

namespace res {

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_VATROLINK_DIALOG = 102;
inline constexpr int IDD_DEVICE_SET = 130;
inline constexpr int IDD_DEVICE_PARING = 131;
inline constexpr int IDD_DEVICE_CONNECT = 137;
inline constexpr int IDD_ADVANCED = 139;
inline constexpr int IDD_MESSAGE = 228;

// Menu, strings, icon groups.
inline constexpr int IDR_MAINMENU = 129;
inline constexpr int IDS_ABOUTBOX = 101;
// The skin generator writes this icon as icon128_<size>.png and the next as icon224_<size>.png, so
// changing either number means renaming those files too.
inline constexpr int IDR_PROGRAM_ICON = 128;
inline constexpr int IDI_WINDOW_ICON = 224;

// Menu and system commands.
inline constexpr int ID_FILE_SAVE_SETTINGS = 32772;
// Menu commands sit at 32768 and above, apart from the dialog control IDs.
inline constexpr int ID_FILE_LOAD_SETTINGS = 32773;
inline constexpr int ID_HELP_USER_MANUAL = 32775;
inline constexpr int ID_HELP_ABOUT = 32776;
inline constexpr int ID_FILE_EXIT = 32778;
inline constexpr int ID_TOOLS_FIND_LINE = 32779;
// A system-menu command: Windows keeps the low four bits of such IDs for itself, so the value must
// be a multiple of 16 and below 0xF000.
inline constexpr int IDM_ABOUTBOX = 0x0010;

// Common buttons.
inline constexpr int IDOK = 1;
// These equal the values Windows gives its own IDOK and IDCANCEL.
inline constexpr int IDCANCEL = 2;

// Main window.
inline constexpr int IDC_TAB = 1000;

// Port group (settings and pairing pages; the connection page uses 1048-1050
// for its lists).
inline constexpr int IDC_COM_LIST = 1001;
inline constexpr int IDC_BAUD_LIST = 1002;
inline constexpr int IDC_PARITY_LIST = 1003;
inline constexpr int IDC_FLOW_ENABLED = 1004;
inline constexpr int IDC_FLOW_DISABLED = 1005;
inline constexpr int IDC_STOP_ONE = 1006;
inline constexpr int IDC_STOP_TWO = 1007;
inline constexpr int IDC_PORT_OPEN = 1025;

// Local Device Settings page.
inline constexpr int IDC_DEVICE_ADDRESS = 1008;
inline constexpr int IDC_DEVICE_NAME = 1009;
inline constexpr int IDC_PIN_CODE = 1010;
inline constexpr int IDC_BONDED_ADDRESS = 1011;
inline constexpr int IDC_NON_DISCOVERABLE = 1012;
inline constexpr int IDC_DISCOVERABLE = 1013;
inline constexpr int IDC_MASTER_ROLE = 1014;
inline constexpr int IDC_SLAVE_ROLE = 1015;
inline constexpr int IDC_ADVANCED_SETTINGS = 1041;
inline constexpr int IDC_FACTORY_RESET = 1043;
inline constexpr int IDC_SAVE_SETTING = 1044;
inline constexpr int IDC_AT_COMMAND = 1045;
inline constexpr int IDC_TRANSMIT = 1046;
inline constexpr int IDC_LOG = 1047;

// Device Pairing page (master group uses the port group IDs above).
inline constexpr int IDC_SLAVE_COM_LIST = 1010;
// These share 1010-1016 with the Local Device Settings controls from IDC_PIN_CODE on; the two
// pages are separate templates, and a control ID is looked up within its own dialog.
inline constexpr int IDC_SLAVE_BAUD_LIST = 1011;
inline constexpr int IDC_SLAVE_PARITY_LIST = 1012;
inline constexpr int IDC_SLAVE_FLOW_ENABLED = 1013;
inline constexpr int IDC_SLAVE_FLOW_DISABLED = 1014;
inline constexpr int IDC_SLAVE_STOP_ONE = 1015;
inline constexpr int IDC_SLAVE_STOP_TWO = 1016;
inline constexpr int IDC_SLAVE_ADDRESS = 1017;
inline constexpr int IDC_SLAVE_NAME = 1018;
inline constexpr int IDC_SLAVE_PORT_OPEN = 1026;
inline constexpr int IDC_PARING = 1028;
inline constexpr int IDC_MASTER_ADDRESS = 1114;
inline constexpr int IDC_MASTER_NAME = 1115;

// Device Connection page.
inline constexpr int IDC_SEARCH_DEVICES = 1030;
inline constexpr int IDC_CANCEL_SEARCH = 1031;
inline constexpr int IDC_CONNECT = 1032;
inline constexpr int IDC_DEVICE_LIST = 1042;
inline constexpr int IDC_CONNECT_COM_LIST = 1048;
inline constexpr int IDC_CONNECT_BAUD_LIST = 1049;
inline constexpr int IDC_CONNECT_PARITY_LIST = 1050;

// Advanced Settings dialog.
inline constexpr int IDC_AUTO_CONNECT = 1035;
inline constexpr int IDC_ECHO_MODE = 1036;
inline constexpr int IDC_COMMAND_RESPONSE = 1037;
inline constexpr int IDC_ESCAPE_MODE = 1038;
inline constexpr int IDC_SLEEP_MODE = 1039;

// Wait notice.
inline constexpr int IDC_WAIT_TEXT = 1121;
inline constexpr int IDC_PROCESSING_TEXT = 1122;

// Bitmaps: button faces (normal / grey / dark).
inline constexpr int IDB_PORT_OPEN = 162, IDB_PORT_OPEN_GREY = 163, IDB_PORT_OPEN_DARK = 203;
inline constexpr int IDB_SAVE_SETTING = 154, IDB_SAVE_SETTING_GREY = 155, IDB_SAVE_SETTING_DARK = 205;
inline constexpr int IDB_FACTORY_RESET = 156, IDB_FACTORY_RESET_GREY = 157, IDB_FACTORY_RESET_DARK = 206;
// There is no dark look for Advanced or Cancel Search, so no file exists for one.
inline constexpr int IDB_ADVANCED = 158, IDB_ADVANCED_GREY = 159;
inline constexpr int IDB_TRANSMIT = 160, IDB_TRANSMIT_GREY = 161, IDB_TRANSMIT_DARK = 207;
inline constexpr int IDB_PARING = 194, IDB_PARING_GREY = 195, IDB_PARING_DARK = 204;
inline constexpr int IDB_SEARCH = 187, IDB_SEARCH_GREY = 189, IDB_SEARCH_DARK = 208;
inline constexpr int IDB_CANCEL_SEARCH = 223, IDB_CANCEL_SEARCH_GREY = 191;
inline constexpr int IDB_CONNECT = 210, IDB_CONNECT_GREY = 193, IDB_CONNECT_DARK = 192;
// OK and Cancel have a single look, 28 pixels high on the light dialog panel grey.
inline constexpr int IDB_OK = 197, IDB_CANCEL = 198;
// Bitmaps: backgrounds, frames, logo.
inline constexpr int IDB_SETTINGS_PAGE = 215, IDB_PARING_PAGE = 214, IDB_CONNECT_PAGE = 213;
// White rounded frames, 320 x 192 and 320 x 367 pixels, drawn on the page panel grey.
inline constexpr int IDB_LOG_FRAME = 201, IDB_LIST_FRAME = 202;
// Equals kAdvancedDialog in skin_layout.h; the picture carries every label of the Advanced
// Settings check boxes.
inline constexpr int IDB_ADVANCED_PANEL = 221;
// A 52 x 16 picture: the wordmark in white on navy.
inline constexpr int IDB_LOGO = 144;

}  // namespace res
