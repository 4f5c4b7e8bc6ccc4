// What the allocator keeps of the process's memory.
#pragma once

// From now on every large block (a picture, a sound, a file read whole) gets
// memory of its own, which goes back to the system the moment it is freed:
// pictures released on a screen change leave no holes in the heap. Called
// first thing at start-up, before anything is loaded.
void KeepLargeBlocksApart();
// Gives the system back the free memory the allocator still holds (the
// scratch of start-up loading).
void ReturnFreeMemory();
