#include "port_state.h"

#include <cstring>

#include "comwire.h"

PortLineSettings PortSelection{};
int32_t SelectedPortIndex = -1;
int32_t SelectedBaudIndex = kDefaultBaudIndex;
uint32_t PortOpenFlag = 0;
uint32_t SecondPortOpenFlag = 0;
uint8_t BusyFlag = 0;
OpenedPortRecord OpenedPortSettings{};

namespace {
char g_last_opened[sizeof PortSelection.portName] = {};  // window thread only
char g_last_tried[sizeof PortSelection.portName] = {};   // window thread only
bool g_open_had_no_port = false;                         // window thread only
}  // namespace

void ResetPortState() {
  std::memset(&PortSelection, 0, sizeof PortSelection);
  PortSelection.dataBits = 8;
  PortSelection.parity = 0;
  PortSelection.stopBits = kStopOne;
  PortSelection.baudRate = 0;
  PortSelection.flowFlags = kFlowNone;
  PortOpenFlag = 0;
  OpenedPortSettings.selection = PortSelection;
  OpenedPortSettings.openFlag = PortOpenFlag;
  SecondPortOpenFlag = 0;
  SelectedPortIndex = -1;
  SelectedBaudIndex = kDefaultBaudIndex;
}

int OpenLine(const PortLineSettings& line) {
  g_open_had_no_port = line.portName[0] == '\0';
  if (g_open_had_no_port) return 0;
  std::memcpy(g_last_tried, line.portName, sizeof g_last_tried);
  g_last_tried[sizeof g_last_tried - 1] = '\0';
  const int opened = gComOpen(line.portName, line.dataBits, line.parity, line.stopBits,
                              line.baudRate, line.flowFlags);
  if (opened != 0) std::memcpy(g_last_opened, line.portName, sizeof g_last_opened);
  g_last_opened[sizeof g_last_opened - 1] = '\0';
  return opened;
}

const char* LastOpenedPortName() { return g_last_opened; }

const char* LastTriedPortName() { return g_last_tried; }

bool OpenLineHadNoPort() { return g_open_had_no_port; }
