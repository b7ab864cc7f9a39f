// Dialog templates as data.
//
// A template describes one dialog the way a resource script does: its size in
// dialog units, its font, its window style and its controls in creation order
// (kind, identifier, rectangle in dialog units, style bits, caption, bitmap,
// initial list entries, label). Dialog (dialog.h) builds the widgets from it.
//
// Dialog units map to pixels by the template font's base units:
//   x = DLU * base_x / 4, y = DLU * base_y / 8, rounded to the nearest pixel
// (base units 7 x 15 for the 9-point fonts, 6 x 13 for the 8-point one).
#pragma once

#include <cstdint>
#include <span>

namespace dlg {

enum class ControlKind {
  Picture,       // static bitmap, sized to the bitmap
  Static,        // static text
  GroupBox,      // invisible: the radios that follow it form one group
  Radio,         // radio button without text
  CheckBox,      // auto check box without text
  DropList,      // drop-down list (combo box without edit)
  Edit,          // single-line edit
  RichEdit,      // multi-line rich text, normally read-only
  BitmapButton,  // owner-drawn button showing one bitmap face
  PushButton,    // ordinary push button
  Tab,           // tab control
};

// Style bits of a control; only the ones a kind understands are looked at.
enum : uint32_t {
  kSorted = 1u << 0,       // drop list: entries kept in text order
  kVScroll = 1u << 1,      // vertical scroll bar
  kReadOnly = 1u << 2,     // edit / rich edit
  kUpperCase = 1u << 3,    // edit: letters typed become capitals
  kAutoHScroll = 1u << 4,  // edit: scrolls horizontally
  kNoPrefix = 1u << 5,     // static: '&' shown as is
  kDefault = 1u << 6,      // push button: default button
  kFlatButtons = 1u << 7,  // tab control: tabs drawn as flat buttons
  kNoHideSel = 1u << 8,    // rich edit: selection kept visible without focus
  kHidden = 1u << 9,       // created hidden
  kDisabled = 1u << 10,    // created disabled
};

struct ControlTemplate {
  ControlKind kind;
  int id;  // -1 for controls without identifier
  int x, y, cx, cy;
  uint32_t style = 0;
  const char* text = "";  // caption (never drawn on bitmap buttons)
  // Picture controls: bitmap ID. Bitmap buttons: the face that shows the
  // button pressed in (an open port, the operation that runs), 0 for none.
  int bitmap = 0;
  std::span<const char* const> items = {};  // initial list entries
  // What a sighted user reads beside the control in the background picture
  // ("Baud Rate", "Flow Control: Enabled"); the name assistive technology
  // announces. For a group box the name of its radio group. Bitmap and push
  // buttons are named by their caption (`text`) instead.
  const char* label = nullptr;
};

// Window styles of a dialog.
enum : uint32_t {
  kChild = 1u << 0,      // child page inside another window
  kCaption = 1u << 1,    // title bar with the template caption
  kTopmost = 1u << 2,    // stays above ordinary windows
  kThinBorder = 1u << 3,  // thin frame, no title bar
  kBorderless = 1u << 4,  // no frame at all
  kCentred = 1u << 5,
  kInitiallyHidden = 1u << 6,
};

struct MenuItemTemplate {
  const char* text;
  int command;
};
struct PopupTemplate {
  const char* text;
  std::span<const MenuItemTemplate> items;
};
struct MenuTemplate {
  int id;
  std::span<const PopupTemplate> popups;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int cx, cy;  // dialog units
  const char* font_face;
  int font_points;
  int base_x, base_y;  // the font's base units in pixels
  uint32_t style;
  std::span<const ControlTemplate> controls;
  const MenuTemplate* menu = nullptr;  // menu bar, or none
};

// Dialog units to pixels (round to nearest, as the platform's MulDiv does).
constexpr int DluToPixelsX(int dlu, int base_x) { return (dlu * base_x * 2 + 4) / 8; }
constexpr int DluToPixelsY(int dlu, int base_y) { return (dlu * base_y * 2 + 8) / 16; }

}  // namespace dlg
