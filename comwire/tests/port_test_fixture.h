// A port on a test line (COM7), opened as the test asks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "comwire.h"
#include "line_module.h"
#include "test_support.h"

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(module.ok()); }
  void TearDown() override { gComClose(); }

  static int Open(const char* name = "COM7", uint8_t flow = 0, uint32_t baud = 9600,
                  uint8_t stop_bits = 0) {
    return gComOpen(name, 8, 0, stop_bits, baud, flow);
  }
  // Reads what arrives until `size` bytes are in or 3 s pass.
  static std::string ReadAll(size_t size) {
    std::string got;
    uint8_t buf[2067];
    WaitUntil([&] {
      got.append(reinterpret_cast<char*>(buf), gComRead(buf));
      return got.size() >= size;
    });
    return got;
  }

  ScopedConfigHome home;
  PtyModule module{"COM7"};
};
