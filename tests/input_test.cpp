#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  // The window is opened once for the suite, so a test that reopens it or changes the cursor or
  // clock affects those run after it.
  static void SetUpTestSuite() { ASSERT_EQ(OpenGraphics(800, 600, 0), 1); }
  void SetUp() override {
    ASSERT_NE(PlatformWindow(), nullptr);
    // Focus changes of our own window opening are not for the game.
    while (SDL_GetTicks() < IgnoreFocusUntil()) SDL_Delay(10);
    // Must come after the wait, so that focus events arriving meanwhile are cleared as well.
    ResetInput();
  }

  // A key event as the window system sends it, with the raw scancode.
  static void RawKey(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e;
    // Zeroed first so that the fields not set below hold no stack garbage.
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(PlatformWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    // SDL_PushEvent gives 1 when queued, 0 when filtered out and a negative value on error. A
    // failure here returns only from this helper; the calling test runs on.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void RawWindow(SDL_WindowEventID id) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(PlatformWindow());
    e.window.event = id;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Empties the application event queue and returns the ids in order. Peeking must not consume:
  // the poll after it has to give the same id, and EventID must then repeat it.
  static std::vector<int> DrainEvents() {
    std::vector<int> ids;
    while (PeekEvent()) {
      const int peeked = PeekEvent();
      EXPECT_EQ(PollEvent(), peeked);
      EXPECT_EQ(EventID(), peeked);
      ids.push_back(EventID());
    }
    return ids;
  }
};

TEST_F(InputTest, MouseClicksAreCountedUntilRead) {
  InjectMouseMove(100, 50);
  for (int i = 0; i < 2; ++i) {
    InjectMouseButton(1, true);
    InjectMouseButton(1, false);
  }
  // Button 2 stays held while it is read, which shows that MouseHit resets the press count but not
  // the held state.
  InjectMouseButton(2, true);
  EXPECT_EQ(MouseX(), 100);
  EXPECT_EQ(MouseY(), 50);
  EXPECT_EQ(MouseHit(1), 2);
  EXPECT_EQ(MouseHit(1), 0);  // the call resets the count
  EXPECT_EQ(MouseDown(1), 0);
  EXPECT_EQ(MouseDown(2), 1);
  EXPECT_EQ(MouseHit(2), 1);
  EXPECT_EQ(MouseHit(2), 0);
  InjectMouseButton(2, false);
  EXPECT_EQ(MouseDown(2), 0);
  // Out of range buttons read nothing.
  EXPECT_EQ(MouseHit(0), 0);
  EXPECT_EQ(MouseDown(7), 0);
}

TEST_F(InputTest, ClicksArriveWithTheirPosition) {
  InjectMouseMove(10, 20);
  InjectMouseButton(1, true);
  // The mouse moves on after the press, so the position read is the latest one, not the 10, 20 of
  // the click.
  InjectMouseMove(700, 500);
  EXPECT_EQ(MouseDown(1), 1);
  EXPECT_EQ(MouseX(), 700);
  EXPECT_EQ(MouseY(), 500);
  EXPECT_EQ(MouseHit(1), 1);
}

TEST_F(InputTest, VirtualKeysMapToScancodes) {
  const struct {
    int vk;
    SDL_Scancode sc;
  } cases[] = {
      {8, SDL_SCANCODE_BACKSPACE}, {9, SDL_SCANCODE_TAB},      {13, SDL_SCANCODE_RETURN},
      {13, SDL_SCANCODE_KP_ENTER}, {16, SDL_SCANCODE_LSHIFT},  {16, SDL_SCANCODE_RSHIFT},
      {17, SDL_SCANCODE_LCTRL},    {17, SDL_SCANCODE_RCTRL},   {18, SDL_SCANCODE_LALT},
      {27, SDL_SCANCODE_ESCAPE},   {32, SDL_SCANCODE_SPACE},   {37, SDL_SCANCODE_LEFT},
      {38, SDL_SCANCODE_UP},       {39, SDL_SCANCODE_RIGHT},   {40, SDL_SCANCODE_DOWN},
      {46, SDL_SCANCODE_DELETE},   {48, SDL_SCANCODE_0},       {49, SDL_SCANCODE_1},
      {57, SDL_SCANCODE_9},        {65, SDL_SCANCODE_A},       {77, SDL_SCANCODE_M},
      {90, SDL_SCANCODE_Z},        {96, SDL_SCANCODE_KP_0},    {97, SDL_SCANCODE_KP_1},
      {105, SDL_SCANCODE_KP_9},    {112, SDL_SCANCODE_F1},     {113, SDL_SCANCODE_F2},
      {114, SDL_SCANCODE_F3},      {115, SDL_SCANCODE_F4},     {118, SDL_SCANCODE_F7},
      {123, SDL_SCANCODE_F12},
  };
  // Holds each distinct code of the table once, so every press is also checked for not setting
  // another key's code. Code 13, for example, must read 1 for both Return and keypad Enter, while
  // the rest read 0. Extend it together with the table.
  const int all_vks[] = {8, 9, 13, 16, 17, 18, 27, 32, 37, 38, 39, 40, 46, 48, 49, 57, 65, 77, 90,
                         96, 97, 105, 112, 113, 114, 115, 118, 123};
  for (const auto& c : cases) {
    RawKey(c.sc, true);
    for (int vk : all_vks)
      EXPECT_EQ(KeyDown(vk), vk == c.vk ? 1 : 0) << "scancode " << c.sc << " vk " << vk;
    // Without this release the key would still read as down during the next case.
    RawKey(c.sc, false);
    EXPECT_EQ(KeyDown(c.vk), 0) << c.vk;
  }
  EXPECT_EQ(KeyDown(0), 0);
  EXPECT_EQ(KeyDown(255), 0);
}

TEST_F(InputTest, InjectedKeysGoThroughThePump) {
  InjectKey(115, true);
  EXPECT_EQ(KeyDown(115), 1);
  InjectKey(115, false);
  EXPECT_EQ(KeyDown(115), 0);
}

TEST_F(InputTest, FlushedKeyReadsUpUntilPressedAgain) {
  RawKey(SDL_SCANCODE_ESCAPE, true);
  RawKey(SDL_SCANCODE_F3, true);
  EXPECT_EQ(KeyDown(27), 1);
  FlushKeys();
  EXPECT_EQ(KeyDown(27), 0);
  EXPECT_EQ(KeyDown(114), 0);
  // Auto-repeat of the held key does not bring it back.
  RawKey(SDL_SCANCODE_ESCAPE, true, /*repeat=*/true);
  EXPECT_EQ(KeyDown(27), 0);
  // The release reads as up like the flushed state, but it is what lets the next press count
  // again.
  RawKey(SDL_SCANCODE_ESCAPE, false);
  EXPECT_EQ(KeyDown(27), 0);
  RawKey(SDL_SCANCODE_ESCAPE, true);
  EXPECT_EQ(KeyDown(27), 1);
  EXPECT_EQ(KeyDown(114), 0);  // F3 still forgotten: never released
  // A press still waiting in the window system's queue is forgotten too.
  RawKey(SDL_SCANCODE_SPACE, true);
  FlushKeys();
  EXPECT_EQ(KeyDown(32), 0);
}

TEST_F(InputTest, FlushKeysLeavesTheMouse) {
  InjectMouseMove(30, 40);
  InjectMouseButton(1, true);
  InjectText("q");
  FlushKeys();
  // Typed text goes with the keys: the waiting "q" is dropped while the mouse click survives.
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(MouseHit(1), 1);
  EXPECT_EQ(MouseDown(1), 1);
  EXPECT_EQ(MouseX(), 30);
}

TEST_F(InputTest, TypedCharactersWithBackspaceAndEnter) {
  InjectText("a\xc3\xa9\xe2\x82\xac");  // a é €
  // Backspace is delivered as character 8 and does not remove the euro sign typed before it.
  RawKey(SDL_SCANCODE_BACKSPACE, true);
  RawKey(SDL_SCANCODE_BACKSPACE, false);
  RawKey(SDL_SCANCODE_RETURN, true);
  RawKey(SDL_SCANCODE_KP_ENTER, true);
  RawKey(SDL_SCANCODE_ESCAPE, true);  // no character
  RawKey(SDL_SCANCODE_TAB, true);     // no character
  // The bytes C2 85 decode to U+0085, a control code above ASCII, so filtering only below 32 would
  // let it through.
  InjectText("\x1b\t\x7f\xc2\x85 Z");   // control codes dropped, space and Z kept
  const int expected[] = {'a', 0xE9, 0x20AC, 8, 13, 13, ' ', 'Z'};
  for (int c : expected) EXPECT_EQ(GetChar(), c);
  EXPECT_EQ(GetChar(), 0);
}

TEST_F(InputTest, LongTypedTextKeepsEveryCharacter) {
  // 42 characters in 46 bytes, more than the 32-byte text field of one SDL text event holds. The
  // two-byte letters show up a split in the middle of a character.
  const char* text = "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f 0123456789 abcdefghijklmnopqrstuvwxyz";
  InjectText(text);
  Text got;
  while (const int c = GetChar()) got.push_back(static_cast<char32_t>(c));
  EXPECT_EQ(ToUtf8(got), text);
}

TEST_F(InputTest, UnreadTypingIsABoundedBacklog) {
  // Nobody reads GetChar during play: the backlog must not grow without end.
  for (int i = 0; i < 40; ++i) InjectText("abcdefghij");
  int n = 0;
  while (GetChar()) ++n;
  // 400 characters go in and 256 come out; the test does not fix which 144 are lost.
  EXPECT_EQ(n, 256);
}

TEST_F(InputTest, FocusEventsBecomeSuspendAndResume) {
  InjectFocus(false);
  InjectFocus(true);
  RawWindow(SDL_WINDOWEVENT_MINIMIZED);
  RawWindow(SDL_WINDOWEVENT_RESTORED);
  RawWindow(SDL_WINDOWEVENT_MOVED);  // not an application event
  // Losing focus and minimizing both give 257, regaining and restoring both give 258, and repeated
  // pairs are not merged.
  EXPECT_EQ(DrainEvents(), (std::vector<int>{257, 258, 257, 258}));
  EXPECT_EQ(PollEvent(), 0);
  // Polling an empty queue also resets EventID, so the last 258 does not linger.
  EXPECT_EQ(EventID(), 0);
}

TEST_F(InputTest, OwnDisplayReopenFocusIsIgnored) {
  ASSERT_EQ(OpenGraphics(640, 480, 0), 1);
  // Guards the next check: the ignore period must still be running when the focus events are sent.
  ASSERT_GT(IgnoreFocusUntil(), SDL_GetTicks());
  InjectFocus(false);
  InjectFocus(true);
  EXPECT_EQ(DrainEvents(), std::vector<int>{});
  while (SDL_GetTicks() < IgnoreFocusUntil()) SDL_Delay(10);
  // Once the period is over, the same event counts again.
  InjectFocus(false);
  EXPECT_EQ(DrainEvents(), std::vector<int>{257});
}

TEST_F(InputTest, CloseRequestLatchesOnceAndKeepsTheWindow) {
  EXPECT_EQ(AppTerminate(), 0);
  InjectCloseRequest();
  InjectCloseRequest();  // twice before a read: still one request
  EXPECT_EQ(AppTerminate(), 1);
  EXPECT_EQ(AppTerminate(), 0);
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // SDL's own quit event sets the same latch as the injected request, and reading clears it again.
  EXPECT_EQ(AppTerminate(), 1);
  EXPECT_EQ(AppTerminate(), 0);
  ASSERT_NE(PlatformWindow(), nullptr);
  EXPECT_FALSE(SDL_GetWindowFlags(PlatformWindow()) & SDL_WINDOW_HIDDEN);
  // A close request is not an application event.
  EXPECT_EQ(PeekEvent(), 0);
}

TEST_F(InputTest, MoveMouseSetsThePosition) {
  MoveMouse(200, 150);
  EXPECT_EQ(MouseX(), 200);
  EXPECT_EQ(MouseY(), 150);
  ShowMouse();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  HideMouse();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // Leaves the cursor visible for the tests that follow.
  ShowMouse();
}

TEST_F(InputTest, AfterADisplayChangeThePointerIsWhereItIsOnThePicture) {
  struct Restore {
    ~Restore() {
      PretendWindowSize(0, 0);
      OpenGraphics(800, 600, 0);
    }
  } restore;
  PretendWindowSize(800, 600);
  InjectMouseMove(400, 300);
  EXPECT_EQ(MouseX(), 400);
  EXPECT_EQ(MouseY(), 300);
  // Full screen at 1024 x 768 kept in the 800 x 600 window by the window
  // system: the still pointer lies on the middle of the bigger picture.
  ASSERT_EQ(OpenGraphics(1024, 768, 32), 1);
  EXPECT_EQ(MouseX(), 512);
  EXPECT_EQ(MouseY(), 384);
  MoveMouse(1000, 700);
  EXPECT_EQ(MouseX(), 1000) << "a moved pointer lands on the pixel asked for";
  EXPECT_EQ(MouseY(), 700);
  // A window manager carries the request out a moment later: the window
  // grows under the still pointer, which now lies elsewhere in it.
  PretendWindowSize(1024, 768, 100, 50);
  Flip(0);
  EXPECT_EQ(MouseX(), 100);
  EXPECT_EQ(MouseY(), 50);
}

TEST_F(InputTest, WaitTimerPumpsWindowEvents) {
  ResetTimers();
  SetManualClock(true);
  const TTimer t = CreateTimer(50);
  RawKey(SDL_SCANCODE_SPACE, true);
  WaitTimer(t);
  // The key left SDL's queue during the wait, not in KeyDown.
  SDL_PumpEvents();
  // With a null buffer SDL only counts the matching events. This must come before KeyDown, which
  // would empty the queue itself.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0);
  EXPECT_EQ(KeyDown(32), 1);
  SetManualClock(false);
  ResetTimers();
}

TEST_F(InputTest, ResetInputClearsEverything) {
  InjectMouseMove(5, 6);
  InjectMouseButton(1, true);
  RawKey(SDL_SCANCODE_A, true);
  InjectText("x");
  InjectFocus(false);
  InjectCloseRequest();
  // This read pumps the queue, so ResetInput is tested on state already taken in rather than on
  // events still waiting.
  EXPECT_EQ(MouseX(), 5);  // all taken in
  ResetInput();
  EXPECT_EQ(MouseX(), 0);
  EXPECT_EQ(MouseHit(1), 0);
  EXPECT_EQ(MouseDown(1), 0);
  EXPECT_EQ(KeyDown(65), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(PeekEvent(), 0);
  EXPECT_EQ(AppTerminate(), 0);
}

TEST(InputSignals, InterruptAndTerminateEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          OpenGraphics(320, 240, 0);
          raise(sig);
          // Reached only when SDL turned the signal into a quit event.
          std::exit(3);
        },
        [sig](int status) { return EndedBySignal(status, sig); }, "")
        << sig;
  }
}

}  // namespace
