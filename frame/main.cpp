/*
 * Hands the whole run to root and returns 0 afterwards.
 */
#include "frame/body.h"

int main() {
  root();
  return 0;
}
