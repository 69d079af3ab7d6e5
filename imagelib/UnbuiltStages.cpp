// Builders and releases of the colour conversion and the adjustment stages.
// Those stages are not part of the library yet: their builders append
// nothing for any job, hold no context and release nothing.

#include "qnzel4qcl_internal.h"

extern "C" {

static int BuilderCount(int job)
{
    const SourceInfRecord *record = JobRecord(job);
    return record ? record->lineCounter : QNZEL_ERR_GENERAL;
}

int CheckAdjustInput(int job)
{
    return BuilderCount(job);
}
int StartColorConvert(int job)
{
    return BuilderCount(job);
}
int CheckAdjustOutput(int job)
{
    return BuilderCount(job);
}

int EndColorConvert(int)
{
    return 0;
}
int EndAdjustInOut(int)
{
    return 0;
}

} // extern "C"
