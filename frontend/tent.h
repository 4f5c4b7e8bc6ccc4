// The artifact tent.
#pragma once

void loadartifactstuff_dynamic();
void deleteartifactstuff_dynamic();
void instartifacts();
void showartifacts();
