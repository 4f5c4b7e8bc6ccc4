/*
 * Fills one global record with the pictures of the stone board and hands out single stone pictures
 * by row and entry. loadkalderstuff has to run before the first lookup, since stone_picture reads
 * the record as it stands.
 */
#include "gameplay/stones/pictures.h"

#include "gameplay/stones/level.h"
#include "services/images.h"

StoneImagesRecord StoneImages;

const TImage& stone_picture(int row, int k) {
  // Static, because a reference to it leaves the function.
  static const TImage none;
  // Row and entry 0 are refused like indexes past the end, as both count from 1.
  if (row < 1 || row > 4 || k < 1 || k > 100) return none;
  return StoneImages.stones[row][k];
}

void loadkalderstuff() {
  for (int n = 1; n <= 3; ++n) StoneImages.chains[n] = LoadIm(U"data\\kalder\\chain" + IntToString(n) + U".png");
  for (int n = 1; n <= 10; ++n) StoneImages.stones[1][n] = LoadIm(U"data\\kalder\\stone" + IntToString(n) + U".png");
  StoneImages.light = LoadIm(U"data\\kalder/light.png");
  if (StoneImages.light) SetImageHandle(StoneImages.light, 48, 0);
  for (int k = 1; k <= 9; ++k) {
    StoneImages.arrows[k] = LoadIm(U"data\\kalder/arrow2" + IntToString(k) + U".png");
    StoneImages.shadows[k] = LoadIm(U"data\\kalder\\sh" + IntToString(k) + U".png");
    StoneImages.colourers[k] = LoadIm(U"data\\kalder/col" + IntToString(k) + U".png");
  }
  StoneImages.supergem[1] = LoadAnimIm(U"data\\kalder\\supergem2.png", 72, 68, 8);
  for (int n = 1; n <= 3; ++n) StoneImages.granite[n] = LoadIm(U"data\\kalder/granite" + IntToString(n) + U".png");
}
