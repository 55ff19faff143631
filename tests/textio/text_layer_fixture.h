// text_layer_fixture.h - a clean text layer per test: keyboard from bytes, screen captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "textio/connections/run_end.h"
#include "textio/in_process.h"

namespace flexfit::textio {

class TextLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_text_layer();
    capture_screen(&screen_);
    use_keyboard_bytes("");
    dir_ = std::filesystem::temp_directory_path() /
           ("flexfit_textio_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    reset_text_layer();
    std::filesystem::remove_all(dir_);
  }

  void keyboard(std::string_view bytes) { use_keyboard_bytes(bytes); }

  // Runs `body`, which must end the run, and returns what the screen received; the exit
  // status of that end is left in end_status_.
  std::string screen_after_end(const std::function<void()>& body) {
    screen_.clear();
    end_status_ = -1;
    bool ended = false;
    try {
      body();
    } catch (const RunEnded& end) {
      ended = true;
      end_status_ = end.status;
    }
    EXPECT_TRUE(ended) << "the run did not end";
    return screen_;
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string file_bytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write_file(const std::string& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string screen_;
  int end_status_ = -1;
  std::filesystem::path dir_;
};

}  // namespace flexfit::textio
