// Where the skin's painted labels go, and the colours other code relies on.
//
// Page backgrounds and the Advanced Settings picture carry every label of
// their dialogs; the radios and check boxes lie on top of them without text.
// The positions below are those of the dialog templates, in dialog units, so
// that a label always sits beside the control it names. For the 9-point
// templates one dialog unit is 7/4 pixel across and 15/8 pixel down, rounded
// to the nearest pixel as the dialog layer places its controls.
#pragma once

namespace skin {

constexpr int DluX(int x) { return (x * 7 * 2 + 4) / 8; }
constexpr int DluY(int y) { return (y * 15 * 2 + 8) / 16; }

// Panel greys: the pages' panels, and the Advanced Settings panel. Controls
// drawn transparent on a picture let these colours show through.
struct Rgb {
  int r, g, b;
};
inline constexpr Rgb kPagePanel{218, 218, 218};
inline constexpr Rgb kDialogPanel{247, 247, 247};
// The page area outside the panels (behind the buttons under the panels).
inline constexpr Rgb kPageBase{244, 246, 249};

// Inks the program draws with at run time, on top of the pictures.
inline constexpr Rgb kTitleInk{22, 58, 110};
inline constexpr Rgb kAccentInk{0, 162, 214};
inline constexpr Rgb kCaptionInk{66, 78, 98};
// The empty part of a progress track.
inline constexpr Rgb kTrackInk{214, 219, 227};

// Bitmap IDs of the backgrounds.
inline constexpr int kSettingsPage = 215;
inline constexpr int kPairingPage = 214;
inline constexpr int kConnectionPage = 213;
inline constexpr int kAdvancedDialog = 221;
// The wait notice's background, the notice's pixel size (its 196 x 105 units
// at 6 x 13 base units), and where its progress bar and step line go.
inline constexpr int kWaitNotice = 229;
inline constexpr int kWaitNoticeW = 294, kWaitNoticeH = 171;
inline constexpr int kNoticeBarX = 24, kNoticeBarY = 112, kNoticeBarW = 246, kNoticeBarH = 8;
inline constexpr int kNoticeStepY = 126, kNoticeStepH = 18;

// A radio button or check box without text; `label` is painted right of it.
struct OptionMark {
  int background;
  int x, y, w, h;  // dialog units
  const char* label;
};

inline constexpr OptionMark kOptionMarks[] = {
    // Local Device Settings: port group, then Mode Config.
    {kSettingsPage, 32, 108, 8, 8, "Enabled"},
    {kSettingsPage, 32, 120, 8, 8, "Disabled"},
    {kSettingsPage, 134, 108, 8, 8, "One"},
    {kSettingsPage, 134, 120, 8, 8, "Two"},
    {kSettingsPage, 250, 229, 8, 8, "Non Discoverable"},
    {kSettingsPage, 250, 241, 8, 8, "Discoverable"},
    {kSettingsPage, 352, 229, 8, 8, "Master"},
    {kSettingsPage, 352, 241, 8, 8, "Slave"},
    // Device Pairing: master group, slave group.
    {kPairingPage, 32, 108, 8, 8, "Enabled"},
    {kPairingPage, 32, 120, 8, 8, "Disabled"},
    {kPairingPage, 134, 108, 8, 8, "One"},
    {kPairingPage, 134, 120, 8, 8, "Two"},
    {kPairingPage, 249, 108, 8, 8, "Enabled"},
    {kPairingPage, 249, 120, 8, 8, "Disabled"},
    {kPairingPage, 352, 108, 8, 8, "One"},
    {kPairingPage, 352, 120, 8, 8, "Two"},
    // Device Connection: the port group's radios sit 6 units lower.
    {kConnectionPage, 32, 114, 8, 8, "Enabled"},
    {kConnectionPage, 32, 126, 8, 8, "Disabled"},
    {kConnectionPage, 134, 114, 8, 8, "One"},
    {kConnectionPage, 134, 126, 8, 8, "Two"},
    // Advanced Settings check boxes.
    {kAdvancedDialog, 28, 60, 8, 10, "Auto-Connect"},
    {kAdvancedDialog, 109, 60, 8, 10, "Echo Mode"},
    {kAdvancedDialog, 185, 60, 8, 10, "Command Response"},
    {kAdvancedDialog, 28, 80, 8, 10, "Escape Mode"},
    {kAdvancedDialog, 109, 80, 8, 10, "Sleep Mode"},
};

// Gap in pixels between a control's right edge and its painted label.
inline constexpr int kLabelGap = 5;

}  // namespace skin
