// Shared fixtures of the command layer's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_ui.h"

// Keeps every message box in order; installed for the life of the object.
class RecordingHostUi : public HostUi {
 public:
  struct Box {
    std::string text;
    MessageIcon icon;
    std::string detail;
  };

  RecordingHostUi() : previous_(GetHostUi()) { SetHostUi(this); }
  ~RecordingHostUi() override { SetHostUi(previous_); }

  void ShowMessage(const char* text, MessageIcon icon, const char* detail) override {
    boxes.push_back({text, icon, detail});
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes) texts.push_back(box.text);
    return texts;
  }

  std::vector<Box> boxes;

 private:
  HostUi* previous_;
};

// Runs the test in a fresh empty current directory, removed afterwards.
class TempCurrentDirectory {
 public:
  TempCurrentDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vatro-cmd-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempCurrentDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
