#include "app/body.h"

int main() {
  root();
  return 0;
}
