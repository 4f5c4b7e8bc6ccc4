// Polled mouse and keyboard, typed characters and application events.
#pragma once

// Back-buffer pixels.
int MouseX();
int MouseY();
// Presses of button 1 (left) or 2 (right) since the previous call for that button.
int MouseHit(int button);
int MouseDown(int button);
// Windows virtual-key codes: the ones the game reads by name, letters, digits.
constexpr int KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_ESC = 27, KEY_SPACE = 32, KEY_F2 = 113, KEY_F3 = 114,
              KEY_F4 = 115, KEY_F7 = 118;
int KeyDown(int vk);
// Next typed character (code 32 and up, 8 Backspace, 13 Enter), 0 when none.
int GetChar();
// Forgets held keys (until released and pressed again), presses and typed characters.
void FlushKeys();
void MoveMouse(int x, int y);
void ShowMouse();
void HideMouse();
// 1 once after the window's close request, then 0 again.
int AppTerminate();

constexpr int EVENT_APPSUSPEND = 257;
constexpr int EVENT_APPRESUME = 258;
int PeekEvent();
int PollEvent();
int EventID();

// Drains the window system's queue into the polled state (called by the above).
void PumpEvents();

// Scripted input for headless runs: these go through the real event queue.
// Positions are window pixels.
void InjectMouseMove(int window_x, int window_y);
void InjectMouseButton(int button, bool down);
void InjectKey(int vk, bool down);
void InjectText(const char* utf8);
void InjectFocus(bool gained);
void InjectCloseRequest();
void ResetInput();
