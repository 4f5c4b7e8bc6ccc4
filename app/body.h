// Program body: start-up, the frame loop and the per-frame dispatcher, on top
// of every other folder: the one that knows every screen.
#pragma once

void root();
void loadall();
void instmain();
void loadmaingraphics();
void get_input();
void doall();
void stattime();

// The start-up sequence of root (steps 1 to 9) and one pass of its frame loop,
// apart so that a headless run can drive frames itself. startup returns false
// when the process should end instead of running frames (a second copy never
// gets that far: check_single_instance ends it).
bool startup();
void run_frame();

// Window pixels to layout units: the per-axis factors of the current display
// (32-bit floats, applied in double precision and truncated by get_input).
void mouse_factors(float& fx, float& fy);
