// "besttimes.ppp": read, and read back the same after it is saved.
#include <memory>

#include "frame/settings.h"
#include "services/profiles.h"
#include "tests/fuzz/fuzz.h"

namespace {

void check_times() {
  for (int i = 1; i <= BEST_TIMES; i++) {
    const Text& name = BestTimes.name[i];
    fuzz::check(name.size() <= 12, "a name of at most 12 characters");
    // The test for an empty name comes first because front() and back() need at least one
    // character.
    fuzz::check(name.empty() || (name.front() > 32 && name.back() > 32), "a trimmed name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings.user_path = fuzz::folder_text();
  fuzz::put("besttimes.ppp", data, size);
  loadbesttimes(0);
  check_times();
  // One heap copy, reused for every input. It is taken before the save because the second load
  // writes into the same global BestTimes, leaving nothing else to compare with.
  static auto first = std::make_unique<BestTimesRecord>();
  *first = BestTimes;
  savebesttimes();
  loadbesttimes(0);
  for (int i = 1; i <= BEST_TIMES; i++)
    fuzz::check(BestTimes.time[i] == first->time[i] && BestTimes.name[i] == first->name[i],
                "the best times survive a save");
  return 0;
}
