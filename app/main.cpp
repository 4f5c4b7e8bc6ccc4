#include "frame/records.h"

int main() {
  root();
  return 0;
}
