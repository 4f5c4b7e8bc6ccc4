/*
 * Defines the one board record that the match-3 files share.
 */
#include "gameplay/match3/board.h"

Match3BoardRecord Match3Board;
