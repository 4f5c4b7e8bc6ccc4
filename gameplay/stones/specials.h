// The special stones' rules, called by the board step when a group vanishes
// or a stone lands with an impact. Source 0 means no source.
#pragma once

void stone_burst(int stone);                 // dirt burst of a colour stone
void explode_bomb(int stone, int source);    // fires a bomb other than the source
void trigger_colourer(int stone, int source);
void hit_granite(int stone, int below);      // cracks granite under a landing stone
void supergem_firerow(int stone, int below); // a supergem landing on the floor row
