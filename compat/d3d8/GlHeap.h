#pragma once

// A software GL driver (llvmpipe) takes a fresh 64 KB block from the C heap for every draw that
// changes its texture and frees them all at the end of each frame. With the C library's default
// trim threshold that top of the heap goes back to the system every frame and is faulted in again
// page by page on the next: most of a menu frame's main-thread time. Keeping up to
// kKeptHeapTopBytes of the heap's top ends that; memory the program frees in larger amounts still
// goes back.
inline constexpr int kKeptHeapTopBytes = 64 * 1024 * 1024;

void KeepHeapTopForGlDriver();
