// A pseudo-terminal with nothing on the other end, linked into the port map
// under a COM name of the caller's choice: a port that the COM lists show and
// that opens, but where no module answers. The name is taken as given (also
// one that comwire refuses), so that callers can show how such names are
// treated. The link goes, and the pseudo-terminal closes, with the object.
#pragma once

#include <filesystem>
#include <string>

namespace vmod {

class PtyLink {
 public:
  // Opens the pseudo-terminal; Link() enters it into the map.
  explicit PtyLink(std::string com_name);
  ~PtyLink();
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  // Links the COM name to the slave side (creating the map directory); false
  // when the pseudo-terminal did not open or the link could not be made.
  bool Link();
  // Removes the link; the pseudo-terminal stays open.
  void Unlink();
  // The slave side's device path ("" when the pseudo-terminal did not open).
  const std::string& Slave() const { return slave_; }

 private:
  std::filesystem::path Path() const;

  std::string name_;
  std::string slave_;
  int master_ = -1;
};

}  // namespace vmod
