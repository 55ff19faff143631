// same_file_test.cpp - two typed names compared by the files they resolve to.
#include "textio/files/same_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "text_layer_fixture.h"

namespace flexfit::textio {
namespace {

class SameFileTest : public TextLayerTest {};

TEST_F(SameFileTest, NamesAreResolvedAsOpenfileDoes) {
  const std::string data = path("data.txt");
  const std::string other = path("other.txt");
  write_file(data, "1\n");
  write_file(other, "2\n");
  std::filesystem::create_symlink(data, path("link.txt"));
  ::setenv("FlexFit_Same_Alias", data.c_str(), 1);
  ::setenv("Plain_Alias", data.c_str(), 1);
  EXPECT_EQ(resolved_file_name("  same_alias  "), data);
  EXPECT_EQ(resolved_file_name("plain_alias"), "plain_alias");  // no prefix, no redirection
  EXPECT_TRUE(same_existing_file("  " + data + " ", data));
  EXPECT_TRUE(same_existing_file("SAME_ALIAS", data));
  EXPECT_TRUE(same_existing_file(path("link.txt"), data));
  EXPECT_FALSE(same_existing_file(other, data));
  EXPECT_FALSE(same_existing_file(path("missing.txt"), path("missing.txt")));
  EXPECT_FALSE(same_existing_file("   ", data));
  ::unsetenv("FlexFit_Same_Alias");
  ::unsetenv("Plain_Alias");
}

}  // namespace
}  // namespace flexfit::textio
