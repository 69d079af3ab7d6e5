#pragma once

// Copies what is left of one open file into another: inside the kernel where
// it can (copy_file_range, no trip through this process's memory), through
// a buffer of the panel's where the kernel cannot copy between the two.
// Both descriptors must not have buffered anything (a stream's may be used
// before its first read or write).
class FileCopier
{
public:
    // 0, or the system's error number of the read or write that failed
    // (ENOSPC for a full disk, whatever amount came before it).
    static int copy(int from, int to);
};
