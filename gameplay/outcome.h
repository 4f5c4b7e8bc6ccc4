// The difficulty dialog at a level's start and the win and lose sequences.
#pragma once

void show_difficulty();
void makewin();
void makelose();
void winreset();
void losereset();
void unlock_next_level();
void draw_win_banner(float x, float y, int from, int to);
void draw_lose_banner(float x, float y, int from, int to);
