#include "scan/FileCopier.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace {

enum class KernelCopy { Done, Failed, Unsupported };

// Unsupported when the kernel cannot copy between the two (another file
// system, an old kernel) before anything was copied, so the caller may copy
// them itself; Failed leaves the reason in errno.
KernelCopy copyInKernel(int from, int to)
{
    bool copied = false;
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (n > 0) {
            copied = true;
        } else if (n == 0) {
            return KernelCopy::Done;
        } else if (errno != EINTR) {
            const bool unsupported = errno == ENOSYS || errno == EXDEV || errno == EINVAL
                || errno == EOPNOTSUPP || errno == EBADF;
            return !copied && unsupported ? KernelCopy::Unsupported : KernelCopy::Failed;
        }
    }
}

// 0, or the errno of the read or write that failed.
int copyThroughBuffer(int from, int to)
{
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A short write is followed by the write that says why.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
            if (put > 0)
                done += put;
            else if (put == 0)
                return EIO;
            else if (errno != EINTR)
                return errno;
        }
    }
}

} // namespace

int FileCopier::copy(int from, int to)
{
    switch (copyInKernel(from, to)) {
    case KernelCopy::Done:
        return 0;
    case KernelCopy::Failed:
        return errno ? errno : EIO;
    case KernelCopy::Unsupported:
        break;
    }
    return copyThroughBuffer(from, to);
}
