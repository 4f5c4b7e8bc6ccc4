// What the allocator keeps of the process's memory.
#pragma once

// Gives the system back the free memory the allocator still holds: what
// start-up decoded and dropped, and the pictures a screen change released.
void ReturnFreeMemory();
