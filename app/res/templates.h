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

// Entries of the parity list, in list order (the baud list: baud_rates.h).
inline constexpr const char* kParities[] = {"None", "Odd", "Even"};

}  // namespace res
