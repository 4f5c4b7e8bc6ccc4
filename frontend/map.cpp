#include "frontend/map.h"

#include "services/images.h"

MapImagesRecord MapImages;

void loadmapstuff() {
  MapImages.star = LoadIm(U"data\\map\\star1.png");
  MapImages.star_empty = LoadIm(U"data\\map\\star0.png");
  MapImages.star_gold = LoadIm(U"data\\map\\star2.png");
  MapImages.game_star = LoadIm(U"data\\game\\star1.png");
  MapImages.game_star_empty = LoadIm(U"data\\game\\star0.png");
  MapImages.game_star_gold = LoadIm(U"data\\game\\star2.png");
}

void loadmapstuff_dynamic() {}
void deletemapstuff_dynamic() {}
void instadventuremap() {}
void showadventuremap() {}
void reset_player_data_for_new_level() {}
