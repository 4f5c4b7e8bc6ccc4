// Pictures decoded ahead of their loading, side by side.
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/image.h"
#include "platform/picture.h"

namespace {

// Decoded as the loaders load by default: black see-through where the
// picture has no alpha of its own.
constexpr bool kMasked = true;

struct Ahead {
  Text path;
  std::future<std::pair<bool, Pixels>> pixels;
};

std::mutex g_mutex;
std::vector<Ahead> g_ahead;

}  // namespace

void DecodeAhead(const std::vector<Text>& paths) {
  std::vector<Ahead> started;
  for (const Text& path : paths) {
    Ahead a;
    a.path = path;
    a.pixels = std::async(std::launch::async, [path] {
      std::pair<bool, Pixels> out;
      std::vector<uint8_t> bytes;
      out.first = ReadFileBytes(path, bytes) && DecodePictureBytes(bytes, out.second, kMasked);
      return out;
    });
    started.push_back(std::move(a));
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Ahead& a : started) g_ahead.push_back(std::move(a));
}

void DropDecodedAhead() {
  std::vector<Ahead> dropped;  // waited for outside the lock, as they are destroyed
  std::lock_guard<std::mutex> lock(g_mutex);
  dropped.swap(g_ahead);
}

bool TakeDecodedAhead(const Text& path, bool masked, Pixels& px, bool& decoded) {
  if (masked != kMasked) return false;
  std::future<std::pair<bool, Pixels>> pixels;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_ahead.begin(); it != g_ahead.end(); ++it) {
      if (it->path != path) continue;
      pixels = std::move(it->pixels);
      g_ahead.erase(it);
      break;
    }
  }
  if (!pixels.valid()) return false;
  std::pair<bool, Pixels> got = pixels.get();
  decoded = got.first;
  if (decoded) px = std::move(got.second);
  return true;
}
