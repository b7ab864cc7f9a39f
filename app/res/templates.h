// The program's resources as data: dialog templates, the menu bar and the
// string table, the way a resource script holds them.
#pragma once

#include <QString>

#include "dialog_template.h"

namespace res {

// Template with ID `id` (100, 102, 130, 131, 137, 139, 228); nullptr when
// there is none.
const dlg::DialogTemplate* FindTemplate(int id);
const dlg::DialogTemplate& Template(int id);  // `id` must exist

extern const dlg::MenuTemplate kMainMenu;  // menu 129

// String `id` of the string table; empty when there is none.
QString LoadString(int id);

// Entries of the baud and parity lists, in list order.
inline constexpr const char* kBaudRates[] = {"1200",  "2400",  "4800",  "9600",
                                            "19200", "38400", "57600", "115200"};
inline constexpr const char* kParities[] = {"None", "Odd", "Even"};

}  // namespace res
