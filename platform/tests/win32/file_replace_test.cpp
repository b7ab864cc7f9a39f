// The settings file's safe replace on Windows, in a scratch folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "file_replace.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so a CR added by the replace would show up in the result instead of being
// dropped.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id so that test processes running at the same time use separate folders.
    dir = fs::temp_directory_path() / ("vatro-replace-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir);
    target = (dir / "DevInfo.cfg").string();
  }
  void TearDown() override {
    // Clears the read-only attribute set by FailuresLeaveTheOldFile first, so remove_all can
    // delete the target.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // `ok` is the writer's result: false makes ReplaceFileContents fail after the text is already in
  // the stream.
  static bool Write(const std::string& path, const std::string& text, bool ok = true) {
    return platform::ReplaceFileContents(path.c_str(), [&](std::FILE* stream) {
      std::fputs(text.c_str(), stream);
      return ok;
    });
  }
  // Nothing but the target is left in the folder (no temporary).
  size_t FilesInFolder() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
    return n;
  }

  fs::path dir;
  std::string target;
};

TEST_F(FileReplaceTest, CreatesThenReplacesWithLineEndsAsWritten) {
  ASSERT_TRUE(Write(target, "ATB=1\n"));
  EXPECT_EQ(Contents(target), "ATB=1\n");
  ASSERT_TRUE(Write(target, "ATB=2\nATC=3\n"));
  EXPECT_EQ(Contents(target), "ATB=2\nATC=3\n");  // binary: no CR added
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FileReplaceTest, FailuresLeaveTheOldFile) {
  ASSERT_TRUE(Write(target, "old\n"));
  // The writer has already put "half" into the stream, so the unchanged contents show the partial
  // write never reached the target.
  EXPECT_FALSE(Write(target, "half", false));  // the writer failed
  EXPECT_EQ(Contents(target), "old\n");
  EXPECT_EQ(FilesInFolder(), 1u);

  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Write(target, "new\n"));  // write-protected
  EXPECT_EQ(Contents(target), "old\n");

  // The folder path is rejected as not a regular file; the second path's parent folder does not
  // exist.
  EXPECT_FALSE(Write(dir.string(), "new\n"));  // a folder
  EXPECT_FALSE(Write((dir / "missing" / "DevInfo.cfg").string(), "new\n"));
}

}  // namespace
