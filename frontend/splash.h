// The splash pages shown before the loading screen.
#pragma once
#include "platform/image.h"
#include "platform/text.h"

constexpr int SPLASH_PAGES = 6;        // pages 1..6
constexpr int SPLASH_LIST_LINES = 29;  // lines of the list that are read
// A page that nothing else would end stays this many frames.
constexpr int SPLASH_DEFAULT_TIME = 100;

struct SplashPagesRecord {
  Text file[SPLASH_PAGES + 1];     // the page picture under "data\branding\"
  int time[SPLASH_PAGES + 1] = {}; // frames shown; 0 never times out
  int skip[SPLASH_PAGES + 1] = {}; // 1 when Esc, Enter or Space may skip it
  int count = 0;                   // pages shown
  int page = 0;                    // the page on screen
  int frame = 0;                   // frames the page has been shown
  TImage images[SPLASH_PAGES + 1];
};
extern SplashPagesRecord SplashPages;

// Reads "data\/branding/splashconfig.txt" into the page tables.
void readintrosettings();
void instintro(int page);
void showintro();
void deleteintrostuff_dynamic();
