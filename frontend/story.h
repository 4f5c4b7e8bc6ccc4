// The story chapters with their scripted dialogue.
#pragma once

void inststory(int chapter);
void showstory();
void deletestorystuff_dynamic();
