// The tile-rotation puzzle.
#pragma once
#include "platform/image.h"

struct PuzzleImagesRecord {
  TImage preview_picture;  // the map preview's picture, released by the map
};
extern PuzzleImagesRecord PuzzleImages;

struct TilePuzzleRecord {
  int wrong_tiles = 0;  // tiles not upright
};
extern TilePuzzleRecord TilePuzzle;

void loadpuzzlestuff();
void deletepuzzlestuff_dynamic();
void instpuzzle();
void playpuzzle();
void draw_preview_puzzle(int x, int y, int ordinal);
