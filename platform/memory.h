// What the allocator keeps of the process's memory.
#pragma once

// From now on the largest blocks (the full-screen pictures of the layouts
// wider than 1024, the font sheets) get memory of their own, which goes back
// to the system the moment the picture is released. Called first thing at
// start-up, before anything is loaded.
void KeepLargeBlocksApart();
// Gives the system back the free memory the allocator still holds: what
// start-up decoded and dropped, and the pictures a screen change released.
void ReturnFreeMemory();
