#include "engine/HeapArenas.h"

#include <QtGlobal>

#include <malloc.h>

void LimitHeapArenas()
{
    // A user's MALLOC_ARENA_MAX still wins: glibc reads it at the first
    // allocation, long before this, and mallopt would override it.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 4);
}
