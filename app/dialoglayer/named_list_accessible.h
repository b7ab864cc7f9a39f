// Drop-down lists named for assistive technology.
//
// The toolkit names a drop-down list by its current entry on Linux (the list
// would be read as "115200 combo box"). Ours carry the caption painted beside
// them as accessible name; with this installed, a list that has one reports
// it as its name and its entry as its value. Lists without a name keep the
// toolkit's behaviour.
#pragma once

namespace dlg {

// Installs the interface once per process; later calls do nothing.
void InstallNamedListAccessible();

}  // namespace dlg
