/*
 * On glibc, gives free heap pages back to the system; elsewhere does nothing.
 */
#include "FreedMemory.h"

#include <malloc.h>

namespace platform {

void returnFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

} // namespace platform
