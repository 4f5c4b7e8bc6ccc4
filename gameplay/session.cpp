/*
 * Holds the one shared record of the level in play.
 */
#include "gameplay/session.h"

GameSessionRecord GameSession;
