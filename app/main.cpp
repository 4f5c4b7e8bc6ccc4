/*
 * Fills the program's tables, then hands control to the frame loop.
 */
#include "app/body.h"
#include "app/wiring.h"

int main() {
  wire_program();
  root();
  return 0;
}
