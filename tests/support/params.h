// Readable names for the cases of parameterised tests, for the name generator
// of INSTANTIATE_TEST_SUITE_P and the PrintTo that ctest's names show.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace params {

// Letters, digits and "_" only, as a test name must be: each run of other
// characters becomes one "_" (none at either end), and a "-" before a digit
// reads "minus".
std::string safe(const std::string& text);
// A ScreenId by its screen: "splash", "menu", "game", ...
std::string screen_name(int id);

// Names each case by its own name field.
struct ByName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return safe(info.param.name);
  }
};

// Names each case by what its PrintTo prints.
struct Printed {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return safe(::testing::PrintToString(info.param));
  }
};

// Names each case by the screen of its screen field.
struct ByScreen {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return screen_name(info.param.screen);
  }
};

}  // namespace params
