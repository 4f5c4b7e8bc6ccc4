#include "gameplay/minigame.h"

MinigameFrameImagesRecord MinigameFrameImages;
MinigameStateRecord MinigameState;

void loadminigamestuff_dynamic() {}
void deleteminigamestuff_dynamic() {}
void instminigame() {}
void playminigame() {}
void draw_minigame_hud() {}
void reveal_artifact(int) {}
