/*
 * Holds the program's dialog templates, menu bar and string table as constant data and looks them
 * up by ID. Each entry of kTemplates points at its own array of ControlTemplate rows, whose
 * positions and sizes are in dialog units. Each of the three page templates and the Advanced
 * Settings template begins with a picture control as large as the template, and the others lie on
 * top of it. All drop lists share the baud and parity item spans defined first. FindTemplate scans
 * kTemplates, Template dereferences its result, and LoadString answers from a switch.
 */
#include "templates.h"

#include "baud_rates.h"
#include "resource.h"

namespace res {

namespace {

using dlg::ControlKind;
using dlg::ControlTemplate;
using dlg::DialogTemplate;
using K = dlg::ControlKind;

// One span over the baud labels of baud_rates.h, shared by every baud drop list on the three
// pages, so a change to that table reaches all of them at once.
constexpr std::span<const char* const> kBaudItems{kBaudListLabels};
// Same for parity: the lists show kParities in its array order, so an index chosen in a list is an
// index into kParities.
constexpr std::span<const char* const> kParityItems{kParities};

// Fonts of the templates and their base units in pixels.
constexpr const char* kSansSerif = "Microsoft Sans Serif";
// The wait notice uses this font with the numbers 8, 6, 13, while every other template uses 9, 7,
// 15, so the two groups lay out at different sizes.
constexpr const char* kShellDlg = "MS Shell Dlg";

// ---- 100: About box -----------------------------------------------------
const ControlTemplate kAboutControls[] = {
    {K::Picture, -1, 14, 14, 0, 0, 0, "", IDB_LOGO},
    {K::Static, -1, 55, 14, 84, 8, dlg::kNoPrefix, "Vatrolink, Version 1.0"},
    {K::Static, -1, 54, 26, 79, 8, 0, "Copyright (C) 2026"},
    {K::PushButton, IDOK, 113, 41, 50, 14, dlg::kDefault, "OK"},
};

// ---- 102: main window ---------------------------------------------------
const ControlTemplate kMainControls[] = {
    {K::Tab, IDC_TAB, 0, 0, 458, 299, dlg::kFlatButtons},
};

// ---- 130: Local Device Settings page ------------------------------------
const ControlTemplate kDeviceSetControls[] = {
    {K::Picture, -1, 0, 0, 457, 292, 0, "", IDB_SETTINGS_PAGE},
    {K::Picture, -1, 245, 77, 183, 102, 0, "", IDB_LOG_FRAME},
    {K::DropList, IDC_COM_LIST, 33, 72, 49, 66, dlg::kSorted | dlg::kVScroll, "", 0, {}, "COM Port"},
    {K::DropList, IDC_BAUD_LIST, 99, 72, 41, 83, 0, "", 0, kBaudItems, "Baud Rate"},
    {K::DropList, IDC_PARITY_LIST, 158, 72, 34, 38, 0, "", 0, kParityItems, "Parity"},
    {K::GroupBox, -1, 25, 99, 63, 33, 0, "", 0, {}, "Flow Control"},
    {K::Radio, IDC_FLOW_ENABLED, 32, 108, 8, 8, 0, "", 0, {}, "Flow Control: Enabled"},
    {K::Radio, IDC_FLOW_DISABLED, 32, 120, 8, 8, 0, "", 0, {}, "Flow Control: Disabled"},
    {K::GroupBox, -1, 127, 99, 63, 33, 0, "", 0, {}, "Stop Bits"},
    {K::Radio, IDC_STOP_ONE, 134, 108, 8, 8, 0, "", 0, {}, "Stop Bits: One"},
    {K::Radio, IDC_STOP_TWO, 134, 120, 8, 8, 0, "", 0, {}, "Stop Bits: Two"},
    {K::BitmapButton, IDC_PORT_OPEN, 148, 138, 44, 15, 0, "Port Open", IDB_PORT_OPEN_DARK},
    {K::Edit, IDC_DEVICE_ADDRESS, 102, 184, 107, 12, dlg::kReadOnly | dlg::kUpperCase, "", 0, {},
     "Device Address"},
    {K::Edit, IDC_DEVICE_NAME, 102, 203, 107, 12, dlg::kAutoHScroll, "", 0, {}, "Device Name"},
    {K::Edit, IDC_PIN_CODE, 102, 222, 107, 12, 0, "", 0, {}, "Pin Code"},
    {K::Edit, IDC_BONDED_ADDRESS, 102, 240, 107, 12, dlg::kUpperCase, "", 0, {}, "Bonded Address"},
    {K::Edit, IDC_AT_COMMAND, 245, 61, 105, 12, dlg::kUpperCase | dlg::kAutoHScroll, "", 0, {}, "AT Command"},
    {K::BitmapButton, IDC_TRANSMIT, 364, 59, 52, 15, 0, "Transmit", IDB_TRANSMIT_DARK},
    {K::RichEdit, IDC_LOG, 247, 79, 180, 100, dlg::kReadOnly | dlg::kVScroll, "", 0, {}, "AT Command Log"},
    {K::GroupBox, -1, 243, 223, 82, 28, 0, "", 0, {}, "Discoverable Mode"},
    {K::Radio, IDC_NON_DISCOVERABLE, 250, 229, 8, 8, 0, "", 0, {}, "Discoverable Mode: Non Discoverable"},
    {K::Radio, IDC_DISCOVERABLE, 250, 241, 8, 8, 0, "", 0, {}, "Discoverable Mode: Discoverable"},
    {K::GroupBox, -1, 344, 223, 82, 28, 0, "", 0, {}, "Device Mode"},
    {K::Radio, IDC_MASTER_ROLE, 352, 229, 8, 8, 0, "", 0, {}, "Device Mode: Master"},
    {K::Radio, IDC_SLAVE_ROLE, 352, 241, 8, 8, 0, "", 0, {}, "Device Mode: Slave"},
    {K::BitmapButton, IDC_SAVE_SETTING, 164, 263, 75, 17, 0, "Save Setting", IDB_SAVE_SETTING_DARK},
    {K::BitmapButton, IDC_FACTORY_RESET, 250, 263, 75, 17, 0, "Factory Reset", IDB_FACTORY_RESET_DARK},
    {K::BitmapButton, IDC_ADVANCED_SETTINGS, 336, 263, 75, 17, 0, "Advanced Settings"},
};

// ---- 131: Device Pairing page -------------------------------------------
const ControlTemplate kDeviceParingControls[] = {
    {K::Picture, -1, 0, 0, 457, 292, 0, "", IDB_PARING_PAGE},
    {K::DropList, IDC_COM_LIST, 33, 72, 49, 66, dlg::kSorted | dlg::kVScroll, "", 0, {},
     "Master Role: COM Port"},
    {K::DropList, IDC_BAUD_LIST, 99, 72, 41, 83, 0, "", 0, kBaudItems, "Master Role: Baud Rate"},
    {K::DropList, IDC_PARITY_LIST, 158, 72, 34, 38, 0, "", 0, kParityItems, "Master Role: Parity"},
    {K::GroupBox, -1, 25, 99, 63, 33, 0, "", 0, {}, "Master Role: Flow Control"},
    {K::Radio, IDC_FLOW_ENABLED, 32, 108, 8, 8, 0, "", 0, {}, "Master Role: Flow Control: Enabled"},
    {K::Radio, IDC_FLOW_DISABLED, 32, 120, 8, 8, 0, "", 0, {}, "Master Role: Flow Control: Disabled"},
    {K::GroupBox, -1, 127, 99, 63, 33, 0, "", 0, {}, "Master Role: Stop Bits"},
    {K::Radio, IDC_STOP_ONE, 134, 108, 8, 8, 0, "", 0, {}, "Master Role: Stop Bits: One"},
    {K::Radio, IDC_STOP_TWO, 134, 120, 8, 8, 0, "", 0, {}, "Master Role: Stop Bits: Two"},
    {K::BitmapButton, IDC_PORT_OPEN, 148, 138, 44, 15, 0, "Port Open", IDB_PORT_OPEN_DARK},
    {K::Edit, IDC_MASTER_ADDRESS, 28, 193, 182, 12, dlg::kUpperCase, "", 0, {},
     "Master Role: Device1 Address"},
    {K::Edit, IDC_MASTER_NAME, 28, 223, 182, 12, 0, "", 0, {}, "Master Role: Device1 Name"},
    {K::DropList, IDC_SLAVE_COM_LIST, 250, 72, 49, 66, dlg::kSorted | dlg::kVScroll, "", 0, {},
     "Slave Role: COM Port"},
    {K::DropList, IDC_SLAVE_BAUD_LIST, 316, 72, 41, 83, 0, "", 0, kBaudItems, "Slave Role: Baud Rate"},
    {K::DropList, IDC_SLAVE_PARITY_LIST, 375, 72, 34, 38, 0, "", 0, kParityItems, "Slave Role: Parity"},
    {K::GroupBox, -1, 243, 99, 63, 33, 0, "", 0, {}, "Slave Role: Flow Control"},
    {K::Radio, IDC_SLAVE_FLOW_ENABLED, 249, 108, 8, 8, 0, "", 0, {}, "Slave Role: Flow Control: Enabled"},
    {K::Radio, IDC_SLAVE_FLOW_DISABLED, 249, 120, 8, 8, 0, "", 0, {}, "Slave Role: Flow Control: Disabled"},
    {K::GroupBox, -1, 342, 99, 63, 33, 0, "", 0, {}, "Slave Role: Stop Bits"},
    {K::Radio, IDC_SLAVE_STOP_ONE, 352, 108, 8, 8, 0, "", 0, {}, "Slave Role: Stop Bits: One"},
    {K::Radio, IDC_SLAVE_STOP_TWO, 352, 120, 8, 8, 0, "", 0, {}, "Slave Role: Stop Bits: Two"},
    {K::BitmapButton, IDC_SLAVE_PORT_OPEN, 365, 138, 44, 15, 0, "Port Open", IDB_PORT_OPEN_DARK},
    {K::Edit, IDC_SLAVE_ADDRESS, 245, 193, 182, 12, dlg::kUpperCase, "", 0, {},
     "Slave Role: Device1 Address"},
    {K::Edit, IDC_SLAVE_NAME, 245, 223, 182, 12, 0, "", 0, {}, "Slave Role: Device1 Name"},
    {K::BitmapButton, IDC_PARING, 189, 263, 73, 17, 0, "Paring", IDB_PARING_DARK},
};

// ---- 137: Device Connection page ----------------------------------------
const ControlTemplate kDeviceConnectControls[] = {
    {K::Picture, -1, 0, 0, 457, 292, 0, "", IDB_CONNECT_PAGE},
    {K::Picture, -1, 245, 53, 183, 196, 0, "", IDB_LIST_FRAME},
    {K::DropList, IDC_CONNECT_COM_LIST, 33, 72, 49, 66, dlg::kSorted | dlg::kVScroll, "", 0, {}, "COM Port"},
    {K::DropList, IDC_CONNECT_BAUD_LIST, 99, 72, 41, 83, 0, "", 0, kBaudItems, "Baud Rate"},
    {K::DropList, IDC_CONNECT_PARITY_LIST, 158, 72, 34, 38, 0, "", 0, kParityItems, "Parity"},
    {K::GroupBox, -1, 25, 105, 63, 33, 0, "", 0, {}, "Flow Control"},
    {K::Radio, IDC_FLOW_ENABLED, 32, 114, 8, 8, 0, "", 0, {}, "Flow Control: Enabled"},
    {K::Radio, IDC_FLOW_DISABLED, 32, 126, 8, 8, 0, "", 0, {}, "Flow Control: Disabled"},
    {K::GroupBox, -1, 127, 105, 63, 33, 0, "", 0, {}, "Stop Bits"},
    {K::Radio, IDC_STOP_ONE, 134, 114, 8, 8, 0, "", 0, {}, "Stop Bits: One"},
    {K::Radio, IDC_STOP_TWO, 134, 126, 8, 8, 0, "", 0, {}, "Stop Bits: Two"},
    {K::BitmapButton, IDC_PORT_OPEN, 148, 149, 44, 15, 0, "Port Open", IDB_PORT_OPEN_DARK},
    {K::RichEdit, IDC_DEVICE_LIST, 247, 55, 180, 192, dlg::kReadOnly | dlg::kVScroll | dlg::kNoHideSel, "",
     0, {}, "Device List"},
    {K::BitmapButton, IDC_SEARCH_DEVICES, 231, 265, 60, 16, 0, "Search Devices", IDB_SEARCH_DARK},
    {K::BitmapButton, IDC_CANCEL_SEARCH, 311, 265, 60, 16, 0, "Cancel Search"},
    {K::BitmapButton, IDC_CONNECT, 386, 265, 51, 16, 0, "Connect", IDB_CONNECT_DARK},
};

// ---- 139: Advanced Settings dialog --------------------------------------
const ControlTemplate kAdvancedControls[] = {
    {K::Picture, -1, 0, 0, 303, 155, 0, "", IDB_ADVANCED_PANEL},
    {K::CheckBox, IDC_AUTO_CONNECT, 28, 60, 8, 10, 0, "", 0, {}, "Auto-Connect"},
    {K::CheckBox, IDC_ECHO_MODE, 109, 60, 8, 10, 0, "", 0, {}, "Echo Mode"},
    {K::CheckBox, IDC_COMMAND_RESPONSE, 185, 60, 8, 10, 0, "", 0, {}, "Command Response"},
    {K::CheckBox, IDC_ESCAPE_MODE, 28, 80, 8, 10, 0, "", 0, {}, "Escape Mode"},
    {K::CheckBox, IDC_SLEEP_MODE, 109, 80, 8, 10, 0, "", 0, {}, "Sleep Mode"},
    {K::BitmapButton, IDOK, 157, 118, 50, 14, 0, "OK"},
    {K::BitmapButton, IDCANCEL, 212, 118, 50, 14, 0, "Cancel"},
};

// ---- 228: wait notice ---------------------------------------------------
const ControlTemplate kMessageControls[] = {
    {K::Static, IDC_WAIT_TEXT, 42, 46, 27, 12, 0, "Wait,"},
    {K::Static, IDC_PROCESSING_TEXT, 74, 46, 90, 12, 0, "Now Processing..."},
};

// ---- menu 129 -----------------------------------------------------------
// '&' marks the access key (Alt+F opens File).
const dlg::MenuItemTemplate kFileItems[] = {
    {"&Save Settings File", ID_FILE_SAVE_SETTINGS},
    {"&Load Settings File", ID_FILE_LOAD_SETTINGS},
    {"E&xit", ID_FILE_EXIT},
};
// Declared before kToolsItems, but the order of the popups comes from kMainPopups below, not from
// the order of these arrays.
const dlg::MenuItemTemplate kHelpItems[] = {
    {"&User Manual", ID_HELP_USER_MANUAL},
    {"&About", ID_HELP_ABOUT},
};
// A single item; the trailing "..." is part of the visible text.
const dlg::MenuItemTemplate kToolsItems[] = {
    {"&Find Module Line...", ID_TOOLS_FIND_LINE},
};
// The order of this array is the order of the popups in kMainMenu: File, Tools, Help. Each title's
// '&' gives the popup's access key, as with the items.
const dlg::PopupTemplate kMainPopups[] = {
    {"&File", kFileItems}, {"&Tools", kToolsItems}, {"&Help", kHelpItems}};

// IDs must be unique: FindTemplate returns the first match, so a second entry with the same ID
// could never be found. The three child pages share the size 457 x 292 of their background
// pictures and have empty captions, and the main window refers to kMainMenu by address, which the
// extern declaration in the header allows before its definition below.
const DialogTemplate kTemplates[] = {
    {IDD_ABOUTBOX, "About", 170, 62, kShellDlg, 9, 7, 15, dlg::kCaption | dlg::kCentred, kAboutControls},
    {IDD_VATROLINK_DIALOG, "VATROLINK Configuration Tool", 458, 299, kSansSerif, 9, 7, 15,
     dlg::kCaption | dlg::kCentred, kMainControls, &kMainMenu},
    {IDD_DEVICE_SET, "", 457, 292, kSansSerif, 9, 7, 15, dlg::kChild, kDeviceSetControls},
    {IDD_DEVICE_PARING, "", 457, 292, kSansSerif, 9, 7, 15, dlg::kChild, kDeviceParingControls},
    {IDD_DEVICE_CONNECT, "", 457, 292, kSansSerif, 9, 7, 15, dlg::kChild, kDeviceConnectControls},
    {IDD_ADVANCED, "", 303, 155, kSansSerif, 9, 7, 15, dlg::kBorderless | dlg::kCentred, kAdvancedControls},
    {IDD_MESSAGE, "", 196, 105, kShellDlg, 8, 6, 13,
     dlg::kThinBorder | dlg::kTopmost | dlg::kCentred | dlg::kInitiallyHidden, kMessageControls},
};

}  // namespace

// Outside the anonymous namespace because the header declares it extern; kTemplates only stores
// its address, so the main window template does not depend on when this object is initialised.
const dlg::MenuTemplate kMainMenu = {IDR_MAINMENU, kMainPopups};

// Linear scan over seven entries; the pointer refers into the static array and stays valid for the
// whole run.
const dlg::DialogTemplate* FindTemplate(int id) {
  for (const DialogTemplate& t : kTemplates) {
    // Worked case: FindTemplate(139) stops at the Advanced Settings entry and returns its address.
    if (t.id == id) return &t;
  }
  // Reached for any ID not in kTemplates, such as 101, so callers can test before use.
  return nullptr;
}

// Precondition: `id` is one of the IDs in kTemplates. Nothing is checked here, so code that may
// hold another ID has to call FindTemplate and test for nullptr.
const dlg::DialogTemplate& Template(int id) { return *FindTemplate(id); }

// Only one string is in the table; any other ID returns an empty QString, which callers cannot
// tell apart from a string that is empty on purpose.
QString LoadString(int id) {
  switch (id) {
    // The single entry of the string table.
    case IDS_ABOUTBOX:
      // The literal holds non-ASCII text, so its bytes are read as UTF-8; the "(&A)" at its end
      // marks an access key in the same way as the menu texts do.
      return QString::fromUtf8("Vatrolink 정보(&A)...");
    // Every ID other than IDS_ABOUTBOX takes this branch.
    default:
      // A default-constructed QString, that is, an empty string.
      return {};
  }
}

}  // namespace res
