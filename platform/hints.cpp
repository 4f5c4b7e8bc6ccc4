// SDL's hints of the whole platform, set before any part of it starts SDL:
// drawing and input through the display, or the audio device first.
#include "platform/video.h"

void PlatformSetHints() {
  // SIGINT and SIGTERM end the process as usual instead of becoming a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the window is a request the game answers with its quit dialog.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

namespace {

// Set before anything can start SDL, whichever part of the platform does it first.
[[maybe_unused]] const bool g_hints_set = (PlatformSetHints(), true);

}  // namespace
