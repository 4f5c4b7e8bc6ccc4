/*
 * Holds the one shared stone board that the main mode works on.
 */
#include "gameplay/stones/board.h"

StoneBoardRecord StoneBoard;
