// Every test program runs with the tables and hand-overs that the program
// body fills before start-up, from before its first test.
#include "app/wiring.h"

namespace {

const bool g_wired = (wire_program(), true);

}  // namespace
