#pragma once

// Caps the heap arenas of the process at four, for both programs; call it
// at the start of main, before the threads that allocate.
//
// glibc gives threads arenas of their own, up to eight per processor. A
// crawl's workers allocate the found items, which live until the end, among
// their short-lived buffers; each arena then keeps its own holes between
// them. At 100,000 items that was 9-13 MB of freed memory kept, about a tenth
// of the peak; with four arenas it is 4 MB, and the crawl is no slower
// (bench/RESULTS.md).
void LimitHeapArenas();
