// The match-3 minigame's set-up, frame, drawing and map preview.
#pragma once

void loadmatch3stuff();
void instmatch3();
void playmatch3();
void remove_initial_matches();
void draw_preview_match3(int x, int y, int ordinal);
