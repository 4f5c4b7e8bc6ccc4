// The splash list: read into at most six pages, each of which ends.
#include "frontend/splash.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::put("data/branding/splashconfig.txt", data, size);
  readintrosettings();
  fuzz::check(SplashPages.count >= 0 && SplashPages.count <= SPLASH_PAGES, "at most six pages");
  for (int p = 1; p <= SplashPages.count; ++p) {
    fuzz::check(SplashPages.skip[p] == 1 || SplashPages.time[p] > 0, "every page ends");
    fuzz::check(SplashPages.file[p] != U"none" && !Trim(SplashPages.file[p]).empty(), "a page names its picture");
    PathStaysInside(SplashPages.file[p]);
  }
  return 0;
}
