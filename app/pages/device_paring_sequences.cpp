// The Device Pairing page's sequences: opening and closing each module and
// pairing the two. Until they are built, the buttons do nothing.
#include "device_paring_dlg.h"

void CDeviceParingDlg::OnMasterPortOpen() {}
void CDeviceParingDlg::OnSlavePortOpen() {}
void CDeviceParingDlg::OnParing() {}
