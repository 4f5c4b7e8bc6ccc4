// The tile-rotation puzzle: a 640 x 640 picture cut into square tiles that
// the player turns upright a quarter turn at a time.
#pragma once
#include "platform/image.h"

// Tile indices 0..99; the grids use 25 or 64 of them.
constexpr int PUZZLE_TILES = 100;
constexpr int PUZZLE_SIZE = 640;

struct PuzzleImagesRecord {
  TImage tile_shadow_64, tile_shadow_80, tile_shadow_128;  // kept for the whole run
  TImage picture;          // the running puzzle, cut into its tiles
  TImage preview_picture;  // the map preview's picture, released by the map
};
extern PuzzleImagesRecord PuzzleImages;

// The angles themselves live in the current player's profile: tile i at
// PlayerProfile.tile_angle entry i + 1 (the file keeps entries 1..100).
struct TilePuzzleRecord {
  int tiles_across = 0, tiles_down = 0;
  int tile_width = 0, tile_height = 0;
  int tile_x[PUZZLE_TILES] = {};   // column x width, column from 1
  int tile_y[PUZZLE_TILES] = {};   // row x height; rises with the picture after a win
  int tile_target[PUZZLE_TILES] = {};
  int tile_glow[PUZZLE_TILES] = {};  // hover glow 0..11
  int turning_tile = -1;
  int wrong_tiles = 0;  // tiles not upright
};
extern TilePuzzleRecord TilePuzzle;

void loadpuzzlestuff();
void deletepuzzlestuff_dynamic();
void instpuzzle();
void playpuzzle();
void draw_preview_puzzle(int x, int y, int ordinal);
// Drops the picture the preview loaded (the map releases it).
void deletepreviewpuzzle();

// The live angle of tile i (0-based) in the current player's profile.
int& puzzle_tile_angle(int tile);
// The grid of a puzzle ordinal: 5 x 5 tiles of 128 for 1..3, else 8 x 8 of 80.
void set_puzzle_grid(int ordinal);
// The shadow drawn over a tile of that width (64, 80 or 128), else none.
const TImage& puzzle_tile_shadow(int width);
