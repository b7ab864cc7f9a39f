/*
 * Turns the four line options into PortLineSettings and back into option text, and works out the
 * line a module listens at from its record. ApplyLineOption accepts only the listed baud labels,
 * none/odd/even, 1 or 2 stop bits, and on or off. LineOptions writes the same words back, so its
 * output can be handed to a later command as it stands. ModuleLine lays a record's ATL, ATM, ATK
 * and ATC fields over a line that the caller passes in.
 */
#include "line_options.h"

#include <iterator>

#include "baud_rates.h"

namespace {

// Indexed by parity value: 0 none, 1 odd, 2 even. These are the values ModuleLine gives ATM's '0'
// to '2'.
constexpr const char* kParityNames[] = {"none", "odd", "even"};

// Joins the labels with single spaces, for the baud complaint: "1200 2400 ... 115200".
std::string ListedRatesText() {
  std::string text;
  for (int i = 0; i < kBaudListCount; ++i) {
    if (!text.empty()) text += ' ';
    text += kBaudRates[i].label;
  }
  return text;
}

}  // namespace

bool IsLineOption(const std::string& word) {
  return word == "--baud" || word == "--parity" || word == "--stop" || word == "--flow";
}

std::string ApplyLineOption(const std::string& option, const std::string& value, PortLineSettings& line) {
  if (option == "--baud") {
    // Only what the program lists: another number would open the port at
    // whatever rate the device had.
    for (int i = 0; i < kBaudListCount; ++i) {
      // The match is against the label text, so "14400" or "fast" gets the complaint and not a
      // nearby rate.
      if (value == kBaudRates[i].label) {
        line.baudRate = kBaudRates[i].rate;
        return "";
      }
    }
    return "baud rate is one of " + ListedRatesText() + ", not " + value;
  }
  if (option == "--parity") {
    for (int p = 0; p < 3; ++p) {
      if (value == kParityNames[p]) {
        // The index is the stored parity, so "even" becomes 2.
        line.parity = uint8_t(p);
        return "";
      }
    }
    return "parity is none, odd or even, not " + value;
  }
  if (option == "--stop") {
    if (value != "1" && value != "2") return "stop bits are 1 or 2, not " + value;
    line.stopBits = value == "2" ? kStopTwo : kStopOne;
    return "";
  }
  // Any option that is not --baud, --parity or --stop is handled here as --flow, so callers pass
  // only words that IsLineOption accepts.
  if (value != "on" && value != "off") return "flow control is on or off, not " + value;
  line.flowFlags = value == "on" ? kFlowHandshake : kFlowNone;
  return "";
}

std::string LineOptions(const PortLineSettings& line) {
  // A parity above 2 prints as none. Only kStopTwo prints "2", and only kFlowHandshake prints
  // "on".
  return "--baud " + std::to_string(line.baudRate) + " --parity " + kParityNames[line.parity < 3 ? line.parity : 0] +
         " --stop " + (line.stopBits == kStopTwo ? "2" : "1") + " --flow " +
         (line.flowFlags == kFlowHandshake ? "on" : "off");
}

// line is taken by value and returned with the record's fields laid over it. A field outside the
// listed codes keeps the passed-in value, so the line already in use fills the gaps. Example: ATL
// '1', ATK '1' and ATC '1' give 9600, two stop bits and handshake.
PortLineSettings ModuleLine(const ModuleSettings& record, PortLineSettings line) {
  const int position = BaudListPositionOfCode(record.ATL);
  // A position outside 0 to kBaudListCount-1 leaves the rate as it was.
  if (position >= 0 && position < kBaudListCount) line.baudRate = kBaudRates[position].rate;
  if (record.ATM >= '0' && record.ATM <= '2') line.parity = uint8_t(record.ATM - '0');
  // ATK '1' means two stop bits and ATC '1' means handshake; '0' gives the opposite.
  if (record.ATK == '0' || record.ATK == '1') line.stopBits = record.ATK == '1' ? kStopTwo : kStopOne;
  if (record.ATC == '0' || record.ATC == '1') line.flowFlags = record.ATC == '1' ? kFlowHandshake : kFlowNone;
  return line;
}
