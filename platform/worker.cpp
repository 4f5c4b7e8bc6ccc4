/*
 * Wraps the work so that SDL's per-thread cleanup follows it on the same thread.
 */
#include "platform/worker.h"

#include <SDL.h>

#include <utility>

std::thread WorkerThread(std::function<void()> work) {
  return std::thread([work = std::move(work)] {
    work();
    SDL_TLSCleanup();
  });
}
