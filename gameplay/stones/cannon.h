// The main mode's frame and its cannon.
#pragma once

void playkalder();
