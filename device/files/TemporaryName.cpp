/*
 * Maps each kind to a fixed mark, which LeftoverFiles::remove builds into its pattern to recognise
 * leftovers.
 */
#include "files/TemporaryName.h"

const char *TemporaryName::mark(Kind kind)
{
    switch (kind) {
    case Kind::Save:
        return ".qnzel-save-";
    case Kind::ScanFolder:
        return ".qnzel-scan-";
    case Kind::Lock:
        return ".qnzel-lock-";
    case Kind::Socket:
        return ".qnzel-sock-";
    }
    return ".qnzel-";
}
