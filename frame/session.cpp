/*
 * Gives the record of the level being played its storage.
 */
#include "frame/session.h"

GameSessionRecord GameSession;
