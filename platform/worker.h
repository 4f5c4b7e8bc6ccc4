// Threads that do start-up work beside the main thread.
#pragma once
#include <functional>
#include <thread>

// Runs work on a thread of its own; what SDL keeps for that thread (its
// error text) is released when the work ends.
std::thread WorkerThread(std::function<void()> work);
