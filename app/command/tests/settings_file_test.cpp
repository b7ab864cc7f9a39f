/*
 * Tests the settings-file writer and reader, and the entry parser, with each fixture test running
 * in a fresh temporary current directory and with message boxes recorded. Most tests write
 * DevInfo.cfg and then check its bytes, its permissions and the directory's contents, or seed the
 * file, read it into a known record and compare every byte with the record expected. The
 * crash-safe write cases check that a failed write leaves the old file and no stray files behind,
 * and that the failure is reported in exactly one box.
 */
#include "settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "module_settings.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Every field set; ATS never set (0).
ModuleSettings FactoryLikeRecord() {
  // The values follow the order of the lines in kFactoryLikeFile; the '\0' is ATS.
  return {"001A7DDA7113", '1', "0000AABBCCDD", '1', "00060", '1', '0', '5',
          '0', "Serial Adaptor", '0', "5807", '0', '1', '\0', '1'};
}

// The s suffix makes this a std::string that keeps the NUL after "ATS="; a plain string literal
// would end there. The writer emits the raw ATS character even when it is zero.
const std::string kFactoryLikeFile =
    "ATB=001A7DDA7113\nATC=1\nATD=0000AABBCCDD\nATE=1\nATG=00060\nATH=1\nATK=0\nATL=5\n"
    "ATM=0\nATN=Serial Adaptor\nATO=0\nATP=5807\nATQ=0\nATR=1\nATS=\0\nATX=1\n"s;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode returns the bytes exactly as stored, including the embedded NUL.
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before the next line runs.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Compares every byte, including the unused tail of each text field, so a shorter value that left
// old characters behind is caught.
bool SameRecord(const ModuleSettings& a, const ModuleSettings& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  // Members are constructed in declaration order, so the directory exists before the UI recorder
  // is installed, and it is removed after the recorder is gone.
  TempCurrentDirectory cwd;
  RecordingHostUi ui;
  ModuleSettings loaded{};  // what the file is read into
};

TEST_F(SettingsFileTest, RecordRoundTripsThroughTheFile) {
  const ModuleSettings record = FactoryLikeRecord();
  ASSERT_EQ(WriteSettingsFile(record), 1);
  EXPECT_EQ(ReadWhole(kSettingsFileName), kFactoryLikeFile);

  // Filling the record with 'q' makes any field the read does not set show up in the comparison.
  std::memset(&loaded, 'q', sizeof loaded);
  ASSERT_EQ(ReadSettingsFile(loaded), 1);
  EXPECT_TRUE(SameRecord(loaded, record));
  EXPECT_TRUE(ui.boxes.empty());
  // Only DevInfo.cfg is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd.path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, RewriteReplacesTheOldFileAndKeepsItsPermissions) {
  // The old file is far longer than the record, so a write that did not truncate would leave
  // trailing 'x' bytes and fail the comparison below.
  WriteWhole(kSettingsFileName, std::string(5000, 'x'));
  ASSERT_EQ(::chmod(kSettingsFileName, 0640), 0);
  ASSERT_EQ(WriteSettingsFile(FactoryLikeRecord()), 1);
  EXPECT_EQ(ReadWhole(kSettingsFileName), kFactoryLikeFile);
  // Mode 0640 read back as owner rw and group r.
  EXPECT_EQ(fs::status(kSettingsFileName).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The crash-safe write keeps what a plain write kept. Each case runs in a
// folder of its own; "unprivileged" ones write where permission bits apply
// (the tests may run as root).
TEST_F(SettingsFileTest, RewriteKeepsWhatAPlainWriteKept) {
  const std::string old_bytes = "ATN=Good Old Name\n";
  struct stat before {};
  // A failed stat leaves the zero-initialised info, which the mode checks would then reject.
  auto stat_of = [](const char* path) {
    struct stat info {};
    ::stat(path, &info);
    return info;
  };
  auto entries = [](const fs::path& dir) {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  };
  struct Case {
    const char* what;
    std::function<bool()> setup;  // false: this machine cannot set the case up
    bool unprivileged;
    int result;  // a failure also shows the write-failure box
    std::function<void()> check;
  } cases[] = {
      {"read-only file is refused, root or not",
       [&] {
         WriteWhole(kSettingsFileName, old_bytes);
         return ::chmod(kSettingsFileName, 0444) == 0;
       },
       false, 0,
       [&] {
         EXPECT_EQ(ReadWhole(kSettingsFileName), old_bytes);
         // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid
         // and sticky bits.
         EXPECT_EQ(stat_of(kSettingsFileName).st_mode & 07777, 0444u);
         EXPECT_EQ(entries("."), 1);
       }},
      {"link is followed and stays a link",
       [&] {
         fs::create_directory("real");
         WriteWhole("real/DevInfo.cfg", old_bytes);
         fs::create_symlink("real/DevInfo.cfg", kSettingsFileName);
         return ::chmod("real/DevInfo.cfg", 0640) == 0;
       },
       false, 1,
       [&] {
         ASSERT_TRUE(fs::is_symlink(kSettingsFileName));
         EXPECT_EQ(fs::read_symlink(kSettingsFileName), "real/DevInfo.cfg");
         EXPECT_EQ(ReadWhole("real/DevInfo.cfg"), kFactoryLikeFile);
         EXPECT_EQ(stat_of("real/DevInfo.cfg").st_mode & 07777, 0640u);
         EXPECT_EQ(entries("real"), 1);
       }},
      {"link leading nowhere yet creates its file",
       [&] {
         fs::create_directory("real");
         fs::create_symlink("real/new.cfg", kSettingsFileName);
         return true;
       },
       false, 1,
       [&] {
         EXPECT_TRUE(fs::is_symlink(kSettingsFileName));
         EXPECT_EQ(ReadWhole("real/new.cfg"), kFactoryLikeFile);
       }},
      {"owner, group and mode are kept",
       [&] {
         WriteWhole(kSettingsFileName, old_bytes);
         // Changing the owner needs privilege, so without it setup returns false and the case is
         // skipped.
         return ::chown(kSettingsFileName, 65534, 65534) == 0 && ::chmod(kSettingsFileName, 0604) == 0;
       },
       false, 1,
       [&] {
         EXPECT_EQ(ReadWhole(kSettingsFileName), kFactoryLikeFile);
         const struct stat after = stat_of(kSettingsFileName);
         EXPECT_EQ(after.st_uid, 65534u);
         EXPECT_EQ(after.st_gid, 65534u);
         EXPECT_EQ(after.st_mode & 07777, 0604u);
         EXPECT_EQ(entries("."), 1);
       }},
      {"writable file in a folder that takes no new file is written in place",
       [&] {
         WriteWhole(kSettingsFileName, std::string(500, 'x'));  // longer than the record
         before = stat_of(kSettingsFileName);
         // A 0555 folder refuses new entries to non-root users only, which is why this case runs
         // unprivileged.
         return ::chmod(kSettingsFileName, 0666) == 0 && ::chmod(".", 0555) == 0;
       },
       true, 1,
       [&] {
         EXPECT_EQ(ReadWhole(kSettingsFileName), kFactoryLikeFile);
         const struct stat after = stat_of(kSettingsFileName);
         // The same inode shows that the file was rewritten in place, not replaced by a renamed
         // new file.
         EXPECT_EQ(after.st_ino, before.st_ino);
         EXPECT_EQ(after.st_mode & 07777, 0666u);
         EXPECT_EQ(entries("."), 1);
       }},
  };
  // The unprivileged writer must be able to reach the case folders.
  ASSERT_EQ(::chmod(cwd.path().c_str(), 0755), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder (case0, case1, ...) so that the leftovers of one case cannot
    // affect the entry counts of another.
    const fs::path folder = cwd.path() / ("case" + std::to_string(n++));
    fs::create_directory(folder);
    fs::current_path(folder);
    ui.boxes.clear();
    // setup runs inside the case folder, so its relative paths land there.
    if (!c.setup()) {
      std::printf("skipped, cannot be set up here: %s\n", c.what);
    } else if (c.unprivileged) {
      // The child reports its result and the boxes it showed.
      const int code = RunUnprivileged([&] {
        const int result = WriteSettingsFile(FactoryLikeRecord());
        // Success with no box gives 1 + 0 = 1; failure with its one box gives 0 + 2 = 2. Any other
        // mix gives neither value.
        return result + 2 * static_cast<int>(ui.boxes.size());
      });
      if (code == kCannotDropRoot) {
        std::printf("skipped, cannot give up root: %s\n", c.what);
      } else {
        EXPECT_EQ(code, c.result == 1 ? 1 : 2);
        c.check();
      }
    } else {
      EXPECT_EQ(WriteSettingsFile(FactoryLikeRecord()), c.result);
      EXPECT_EQ(ui.Texts(), c.result == 1 ? std::vector<std::string>{}
                                           : std::vector<std::string>{" DevInfo.cfg Write Fail !! "});
      c.check();
    }
    ::chmod(".", 0755);
    fs::current_path(cwd.path());
  }
}

TEST_F(SettingsFileTest, LoadsSomeKeysInAnyOrder) {
  loaded = FactoryLikeRecord();
  // A shorter name than before, an empty line, an unknown key, and a last
  // line without its line end.
  WriteWhole(kSettingsFileName, "ATR=0\nATN=Bob\n\nATZ=9\nATD=00-1A-7D\nATE=");
  ASSERT_EQ(ReadSettingsFile(loaded), 1);

  ModuleSettings expected = FactoryLikeRecord();
  expected.ATR = '0';
  // Clearing the field first means the old name's tail must be zeroed by the reader.
  std::memset(expected.ATN, 0, sizeof expected.ATN);
  std::strcpy(expected.ATN, "Bob");
  std::memset(expected.ATD, 0, sizeof expected.ATD);
  std::strcpy(expected.ATD, "001A7D");  // the bonded address is kept without '-'
  expected.ATE = '\0';
  EXPECT_TRUE(SameRecord(loaded, expected));
}

TEST_F(SettingsFileTest, MissingOrUnreadableFileChangesNothing) {
  struct Case {
    const char* what;
    bool folder;  // a folder named DevInfo.cfg opens for reading, reads fail
  } cases[] = {{"missing", false}, {"folder", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.boxes.clear();
    // In the folder case the directory is left in place, and it is the only entry the temporary
    // directory holds.
    if (c.folder) fs::create_directory(kSettingsFileName);
    loaded = FactoryLikeRecord();
    EXPECT_EQ(ReadSettingsFile(loaded), 0);
    // A failed read must leave every byte of the record as it was.
    EXPECT_TRUE(SameRecord(loaded, FactoryLikeRecord()));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, " File not found ! ");
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Information);
  }
}

TEST_F(SettingsFileTest, OverlongValuesAndLinesAreCut) {
  loaded = FactoryLikeRecord();
  // A line past the entry limit is one entry: its tail is not read as the
  // next entry.
  WriteWhole(kSettingsFileName, "ATN=" + std::string(100, 'n') + "\n" +
                                    "ATB=" + std::string(20, 'b') + "\n" +
                                    "ATP=" + std::string(1019, 'p') + "ATC=9\n" +
                                    "ATG=123456789\n");
  // Unlike the dump line parser, the file reader stores ATB, so the 20 'b' characters fill that
  // field up to its terminator.
  ASSERT_EQ(ReadSettingsFile(loaded), 1);

  ModuleSettings expected = FactoryLikeRecord();
  std::memset(expected.ATN, 'n', sizeof expected.ATN - 1);
  std::memset(expected.ATB, 'b', sizeof expected.ATB - 1);
  std::memset(expected.ATP, 'p', sizeof expected.ATP - 1);
  // "123456789" is cut to the five characters that fit ATG.
  std::strcpy(expected.ATG, "12345");
  EXPECT_TRUE(SameRecord(loaded, expected));
}

TEST(SettingsFileLineTest, ShortAndUnknownEntries) {
  struct EntryCase {
    const char* entry;
    char atc;  // expected ATC afterwards, starting from 'z'
  };
  const EntryCase cases[] = {
      {"ATC=1", '1'}, {"ATC=", '\0'}, {"ATC", '\0'}, {"ATC:7", '7'},
      {"AT", 'z'},    {"", 'z'},      {"atc=1", 'z'}, {"ATB=1", 'z'},
  };
  ModuleSettings loaded{};
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.entry);
    // Resetting on each pass keeps one case from affecting the next.
    loaded = ModuleSettings{};
    loaded.ATC = 'z';
    // Exact-size copy so a read past the entry is caught under ASan.
    std::vector<char> entry(c.entry, c.entry + std::strlen(c.entry) + 1);
    ParseSettingsFileLine(loaded, entry.data());
    EXPECT_EQ(loaded.ATC, c.atc);
  }
}

// Text entries fill their field, cut to it; the bonded address drops its '-'
// before the cut, so a hyphenated address longer than the field keeps all of
// its characters. Other texts keep theirs.
TEST(SettingsFileLineTest, TextEntriesFillTheirField) {
  struct TextCase {
    const char* entry;
    const char* key;
    const char* field;
  };
  const TextCase cases[] = {
      {"ATD=0012-34-56789A", "ATD", "00123456789A"},
      {"ATD=00-1A-7D-DA-71-13", "ATD", "001A7DDA7113"},
      {"ATD=--00112233445566778899", "ATD", "00112233445566"},
      {"ATD=----", "ATD", ""},
      {"ATN=Desk-Link-2", "ATN", "Desk-Link-2"},
      {"ATP=12-34-5678", "ATP", "12-34-56"},
  };
  ModuleSettings loaded{};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.entry);
    // The 'q' fill means the padding of the expected value to the field width with '\0' also
    // checks that the reader clears the tail of the field.
    std::memset(&loaded, 'q', sizeof loaded);
    ParseSettingsFileLine(loaded, c.entry);
    // The keys listed in the cases are expected to be known, because the result is dereferenced
    // without a check.
    const SettingsField& field = *FindSettingsField(c.key);
    std::string expected(c.field);
    expected.resize(field.width, '\0');
    EXPECT_EQ(std::string(FieldIn(loaded, field), field.width), expected);
    EXPECT_EQ(loaded.ATE, 'q');  // no other field touched
  }
}

// A write that cannot complete leaves the good file as it was, leaves no
// temporary file and says so.
class SettingsFileWriteFailureTest : public SettingsFileTest {
 protected:
  void ExpectFailureReported() {
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, " DevInfo.cfg Write Fail !! ");
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::None);
  }
  void ExpectOnlyOldFile(const std::string& old_bytes) {
    EXPECT_EQ(ReadWhole(kSettingsFileName), old_bytes);
    // One entry means that only DevInfo.cfg is left, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(cwd.path()), fs::directory_iterator()), 1);
  }
};

TEST_F(SettingsFileWriteFailureTest, FullDiskKeepsTheOldFile) {
  const std::string old_bytes = "ATN=Good Old Name\n";
  WriteWhole(kSettingsFileName, old_bytes);

  // The file-size limit stands in for a full disk: writes past 40 bytes fail.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore{}, previous{};
  ignore.sa_handler = SIG_IGN;
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
  // ignored, the write fails with an error instead.
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = saved;
  small.rlim_cur = 40;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = WriteSettingsFile(FactoryLikeRecord());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(result, 0);
  ExpectFailureReported();
  ExpectOnlyOldFile(old_bytes);
}

TEST_F(SettingsFileWriteFailureTest, UnreplaceableTargetKeepsItAndCleansUp) {
  // A folder at the target name cannot be replaced by a file, so the final step of the write
  // fails.
  fs::create_directory(kSettingsFileName);
  EXPECT_EQ(WriteSettingsFile(FactoryLikeRecord()), 0);
  ExpectFailureReported();
  EXPECT_TRUE(fs::is_directory(kSettingsFileName));
  // The single entry is the folder itself, so no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd.path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileWriteFailureTest, VanishedDirectoryIsReported) {
  const fs::path inner = cwd.path() / "gone";
  fs::create_directory(inner);
  fs::current_path(inner);
  // Removing the current directory while inside it makes every file creation in it fail.
  fs::remove(inner);
  EXPECT_EQ(WriteSettingsFile(FactoryLikeRecord()), 0);
  ExpectFailureReported();
  // Moves back to a directory that exists before the fixture tears down.
  fs::current_path(cwd.path());
}

}  // namespace
