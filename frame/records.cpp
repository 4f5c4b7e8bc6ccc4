/*
 * Gives the shared records their storage, one instance of each.
 */
#include "frame/records.h"

AppStateRecord AppState;
FrameClockRecord FrameClock;
InputStateRecord InputState;
SoundBankRecord SoundBank;
