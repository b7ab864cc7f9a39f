// The Device Connection page's sequences: opening the port with the module's
// role and auto-connect checks, the inquiry, connect and disconnect. Until
// they are built, the buttons do nothing.
#include "device_connect_dlg.h"

void CDeviceConnectDlg::OnPortOpen() {}
void CDeviceConnectDlg::OnSearchDevices() {}
void CDeviceConnectDlg::OnConnect() {}
