#include "frontend/splash.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "platform/file.h"
#include "platform/input.h"
#include "services/images.h"

SplashPagesRecord SplashPages;

namespace {

const char32_t* const kListPath = U"data\\/branding/splashconfig.txt";
// Only its first lines are read.
constexpr size_t kListBytes = size_t{64} << 10;

// The list as written: pages 1..6 and one more that takes whatever a list
// names beyond the sixth.
struct ListPage {
  Text file;
  int time = 0;
  int skip = 0;
};
constexpr int kOverflowPage = SPLASH_PAGES + 1;

void clear_pages() {
  for (int p = 1; p <= SPLASH_PAGES; ++p) {
    SplashPages.file[p].clear();
    SplashPages.time[p] = 0;
    SplashPages.skip[p] = 0;
  }
  SplashPages.count = 0;
}

bool shows_a_picture(const Text& file) { return file != U"none" && !Trim(file).empty(); }

}  // namespace

void readintrosettings() {
  clear_pages();
  TStream stream = OpenFileRead(kListPath, kListBytes);
  if (!stream) {
    Print(U"splashconfig.txt not found, no splash pages");
    return;
  }
  ListPage pages[kOverflowPage + 1];
  int current = 1;
  for (int n = 1; n <= SPLASH_LIST_LINES && !Eof(stream); ++n) {
    const Text line = ReadLine(stream);
    const Text key = Mid(line, 1, 4);
    const Text value = Mid(line, 6);
    ListPage& page = pages[current];
    if (key == U"file") {
      page.file = value;
    } else if (key == U"time") {
      page.time = StringToInt(value);
    } else if (key == U"skip") {
      page.skip = value == U"true" ? 1 : 0;
    } else if (key == U";---") {
      if (current < kOverflowPage) ++current;
    }
  }
  CloseStream(stream);

  // Pages marked "none" and pages without a file are left out, so the ones
  // after them still show.
  bool too_many = false, endless = false;
  for (int p = 1; p <= current; ++p) {
    const ListPage& page = pages[p];
    if (!shows_a_picture(page.file)) continue;
    if (p > SPLASH_PAGES) {
      too_many = true;
      continue;
    }
    const int n = ++SplashPages.count;
    SplashPages.file[n] = page.file;
    SplashPages.skip[n] = page.skip;
    SplashPages.time[n] = page.time;
    // Nothing else would end such a page, and these screens have no way out.
    if (page.skip != 1 && page.time <= 0) {
      SplashPages.time[n] = SPLASH_DEFAULT_TIME;
      endless = true;
    }
  }
  if (SplashPages.count == 0) Print(U"splashconfig.txt names no splash page");
  if (too_many) Print(U"splashconfig.txt: pages after the sixth are ignored");
  if (endless) Print(U"splashconfig.txt: a page without time or skip is shown for 100 frames");
}

void instintro(int page) {
  readintrosettings();
  HideMouse();
  if (page == 1) {
    for (int p = 1; p <= SplashPages.count; ++p) {
      // The list names pictures of the branding folder and nothing else.
      if (!PathStaysInside(SplashPages.file[p])) {
        Print(U"splashconfig.txt: page " + IntToString(p) + U" names a picture outside data\\branding\\, shown without it");
        continue;
      }
      // A page whose picture is missing shows black, without a word.
      SplashPages.images[p] = LoadImage(U"data\\branding\\" + SplashPages.file[p], -1);
    }
  }
  if (page < 1 || page > SplashPages.count) {
    // No page to show: on to the loading screen at once.
    enter_screen(SCREEN_LOADING, 0);
    return;
  }
  ScreenState.screen_id = SCREEN_SPLASH;
  SplashPages.page = page;
  SplashPages.frame = 0;
  fade_in_start();
}

void showintro() {
  const int page = SplashPages.page;
  const bool valid = page >= 1 && page <= SplashPages.count;
  SplashPages.frame += 1;
  const bool steady = ScreenState.fade_state != 2;

  bool skip = false;
  if (valid && SplashPages.skip[page] == 1 && steady)
    skip = KeyDown(KEY_ESC) || KeyDown(KEY_ENTER) || KeyDown(KEY_SPACE);
  const bool timed_out = valid && SplashPages.frame == SplashPages.time[page] && steady;
  if (skip || timed_out || (!valid && steady)) {
    if (valid && page < SplashPages.count)
      goto_screen(SCREEN_SPLASH, page + 1);
    else
      goto_screen(SCREEN_LOADING, 0);
  }

  if (InputState.key_f3 == 1) AppState.developer_mode = 1;

  if (valid)
    draw_im(SplashPages.images[page], static_cast<float>(Display.center_x),
            static_cast<float>(Display.center_y));
}

void deleteintrostuff_dynamic() {
  for (TImage& image : SplashPages.images) image = nullptr;
}
