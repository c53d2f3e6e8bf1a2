#pragma once

// Bullet's heap: every allocation the physics library makes goes through size-class free lists that
// keep freed blocks for the next allocation of their class, so the steady stream of contact pairs
// (their pair caches, child algorithms and contact arrays, made and dropped as bodies touch and part)
// allocates nothing once the lists have grown. The lists grow by slabs of blocks. Installed before any
// other code of the program runs, so no Bullet block comes from elsewhere.

namespace kit
{
// True when Bullet's allocations go through the free lists. Naming it links the heap in.
bool InstallBulletHeap();
// Blocks taken from the system for Bullet (for tests and benchmarks).
long BulletHeapSystemAllocations();
} // namespace kit
