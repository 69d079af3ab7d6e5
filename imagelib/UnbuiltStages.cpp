// Builder and release of the five-by-five filter. That stage is not part of
// the library yet: its builder appends nothing for any job, holds no context
// and releases nothing.

#include "qnzel4qcl_internal.h"

extern "C" {

static int BuilderCount(int job)
{
    const SourceInfRecord *record = JobRecord(job);
    return record ? record->lineCounter : QNZEL_ERR_GENERAL;
}

int CheckFilter(int job)
{
    return BuilderCount(job);
}

int EndFilter(int)
{
    return 0;
}

// Without a filter there is no slot to switch: the stage count, so a flush
// runs nothing.
int UpdataFilterStatus(int, int job)
{
    const SourceInfRecord *record = JobRecord(job);
    return record ? record->stageCount : QNZEL_ERR_GENERAL;
}

int StartFilterJob(int, int, int, int, int, int, const int *)
{
    return 0;
}

} // extern "C"
