#pragma once

// The C library's allocator keeps what a program frees for its next
// allocations, and its threshold for giving large blocks their own mapping
// grows with every such block freed. A game that loads and drops levels
// then keeps the peak of every level resident. These keep it to what is
// live.
namespace platform {

// Fixes the allocator's thresholds, so that large blocks are always mapped
// apart and a freed top of the heap is given back. Once a process; safe to
// call again.
void KeepHeapCompact();

// Gives the freed pages the allocator holds back to the system: after a
// level or a game goes, not per frame.
void ReturnFreedMemory();

} // namespace platform
