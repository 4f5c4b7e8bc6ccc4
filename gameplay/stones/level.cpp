#include "gameplay/stones/level.h"

StonePreviewsRecord StonePreviews;

void loadkalderstuff() {}
void load_for_preview_kalder() {}
void load_kalder_level() {}
int add_stone(int, int, int, int) { return 0; }
int add_preview_stone(int, int, int, int, int) { return 0; }
void draw_preview_kalder(int, int, int) {}
