#pragma once

// A software GL driver (llvmpipe) takes a fresh 64 KB block from the C heap for every draw that
// changes its texture and frees them all at the end of each frame. With the C library's default
// trim threshold that top of the heap goes back to the system every frame and is faulted in again
// page by page on the next: most of a menu frame's main-thread time. Keeping up to
// kKeptHeapTopBytes of the heap's top ends that; memory the program frees in larger amounts still
// goes back.
//
// Setting the trim threshold also fixes the C library's mmap threshold where it stands (128 KB):
// every larger block (texture storage, decode buffers) would then be mapped afresh, zeroed page
// by page and unmapped when freed. It is set with it to kHeapBlockLimitBytes, the largest the
// library itself would raise it to.
inline constexpr int kKeptHeapTopBytes = 64 * 1024 * 1024;
inline constexpr int kHeapBlockLimitBytes = 32 * 1024 * 1024;

void KeepHeapTopForGlDriver();
