// What the folders below leave to the program: the screen and popup tables,
// and what a folder borrows from one beside or above it. main calls it before
// the program body runs; every test program before its first test.
#pragma once

void wire_program();
