#include "gameplay/puzzle/puzzle.h"

PuzzleImagesRecord PuzzleImages;
TilePuzzleRecord TilePuzzle;

void loadpuzzlestuff() {}
void deletepuzzlestuff_dynamic() {}
void instpuzzle() {}
void playpuzzle() {}
void draw_preview_puzzle(int, int, int) {}
