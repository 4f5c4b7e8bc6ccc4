// The small puzzle picture of the map's level preview: the tiles in a fixed
// pattern of turns, not the player's.
#include "gameplay/puzzle/puzzle.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "services/images.h"

namespace {

// Shrinks a 640 px picture to about 250 px.
constexpr float PREVIEW_SCALE = 0.39f;

}  // namespace

// Needed before previewing another ordinal, as the drawing below loads a picture only when none is
// held.
void deletepreviewpuzzle() { PuzzleImages.preview_picture = nullptr; }

void draw_preview_puzzle(int x, int y, int ordinal) {
  // Overwrites the grid in TilePuzzle that the played puzzle also uses; instpuzzle sets it again
  // for play.
  set_puzzle_grid(ordinal);
  const int across = TilePuzzle.tiles_across, down = TilePuzzle.tiles_down;
  const int w = TilePuzzle.tile_width, h = TilePuzzle.tile_height;
  const int n = across * down;
  if (!PuzzleImages.preview_picture)
    PuzzleImages.preview_picture =
        LoadAnimIm(U"data\\minigames\\puzzle\\" + IntToString(ordinal) + U"\\puzzle.png", w, h, n);

  SetScale(PREVIEW_SCALE, PREVIEW_SCALE);
  int i = 0;
  for (int r = 1; r <= down; ++r) {
    for (int k = 1; k <= across; ++k, ++i) {
      // k and r count from 1, so the first tile is already a full step from the base offset.
      const float px = static_cast<float>(x) - 154 + PREVIEW_SCALE * static_cast<float>(k * w);
      const float py = static_cast<float>(y) - 122 + PREVIEW_SCALE * static_cast<float>(r * h);
      // Tiles 0 to 3 turn by 90, 180, 270 and 0 degrees, then the pattern repeats.
      SetRotation(static_cast<float>(((i + 1) % 4) * 90));
      draw_im_frame(PuzzleImages.preview_picture, px, py, i, n - 1);
      SetRotation(0);
      draw_im(puzzle_tile_shadow(w), px, py);
    }
  }
  SetScale(1, 1);
  SetRotation(0);
}
