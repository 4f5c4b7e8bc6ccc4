// The board step: support, falling and landing, groups, shake and scroll.
#pragma once

void update_stones();
void mark_group(int stone, int group);
int break_chain(int stone);  // 0 when a chain came off, 1 when there was none
void scrolling_casual();
void draw_hidden_column_tops();
