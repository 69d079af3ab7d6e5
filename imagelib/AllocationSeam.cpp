// Allocation failures on request, compiled only into the test copy of the
// library (qnzel4qcl_faults). That copy is linked with its malloc, calloc and
// realloc routed through here, so a test can make the nth allocation from
// now fail and see the error code of the step that made it.

#include "qnzel4qcl_internal.h"

#include <cstddef>

extern "C" {

void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *block, size_t size);

static int g_countdown = 0;

// True for the allocation that is to fail; it disarms the seam.
static bool FailsNow()
{
    if (g_countdown <= 0 || --g_countdown > 0)
        return false;
    return true;
}

// nth = 1 fails the next allocation; 0 disarms.
QNZEL4QCL_EXPORT void QnzelFailAllocation(int nth)
{
    g_countdown = nth > 0 ? nth : 0;
}

// 1 while the armed failure has not happened yet.
QNZEL4QCL_EXPORT int QnzelAllocationArmed(void)
{
    return g_countdown > 0;
}

void *__wrap_malloc(size_t size)
{
    return FailsNow() ? nullptr : __real_malloc(size);
}

void *__wrap_calloc(size_t count, size_t size)
{
    return FailsNow() ? nullptr : __real_calloc(count, size);
}

void *__wrap_realloc(void *block, size_t size)
{
    return FailsNow() ? nullptr : __real_realloc(block, size);
}

} // extern "C"
