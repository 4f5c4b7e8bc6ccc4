// The adventure map: seven pages of fifteen levels, with their previews.
#pragma once
#include "platform/image.h"

struct MapImagesRecord {
  // Kept for the whole run.
  TImage star;
  TImage star_empty;
  TImage star_gold;
  TImage game_star;        // win panel and star-limit indicators
  TImage game_star_empty;
  TImage game_star_gold;
  // Loaded on entering the map.
  TImage page_marker;
  TImage preview_background;
  TImage chain;
  TImage preview_door;
};
extern MapImagesRecord MapImages;

void loadmapstuff();
void loadmapstuff_dynamic();
void deletemapstuff_dynamic();
void instadventuremap();
void showadventuremap();
void reset_player_data_for_new_level();
