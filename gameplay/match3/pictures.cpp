/*
 * Loads the match-3 pictures into the shared record, plus one picture for the help pages.
 */
#include "gameplay/match3/pictures.h"

#include "gameplay/match3/play.h"
#include "services/images.h"

Match3ImagesRecord Match3Images;

void loadmatch3stuff() {
  // Every picture is drawn centred on its point.
  const int auto_mid = GetAutoMidHandle();
  SetAutoMidHandle(1);
  Match3ImagesRecord& m = Match3Images;
  m.cell = LoadIm(U"data\\minigames/match3/cell2.png");
  m.tile_mark = LoadIm(U"data\\minigames/match3/tile.png");
  m.cell_mask = LoadIm(U"data\\minigames/match3/cellmask.png");
  m.cell_mark_flash = LoadIm(U"data\\minigames/match3/cellmark.png");
  const int set = 1;
  // Only these types have a picture; the other entries of the set keep their default TImage.
  for (int type : {1, 2, 3, 4, 5, 7, 10})
    m.items[set][type] =
        LoadIm(U"data\\minigames/match3/item" + IntToString(set) + U"-" + IntToString(type) + U".png");
  for (int n = 1; n <= 4; n++) m.hint_arrows[n] = LoadIm(U"data\\minigames/match3/arrow" + IntToString(n) + U".png");
  UiImages.help_tile_expl = LoadIm(U"data\\/ui/helptileexpl.png");
  // The centring switch outlives this call, so the value found on entry is put back.
  SetAutoMidHandle(auto_mid);
}
