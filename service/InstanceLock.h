#pragma once

class FileLocker;

// The service's single-instance lock as a start takes it. A held lock alone
// does not prove that a service runs: a child that a killed service forked
// holds the lock until it reaches its exec or dies with its parent, and a
// service that has just taken the lock does not listen yet. So a start that
// finds the lock held waits, for a bounded time, for the holder to answer on
// the request socket; only one that answers, as a process of root or of the
// service's user, is the running service. A supervisor that restarts a
// failed service then never takes a start that ended at a dying child for a
// service that runs.
class InstanceLock
{
public:
    enum class Outcome {
        Taken, // ours: this start runs the service
        AnotherRuns, // held by a service that answers
        HeldWithoutAnswer, // held all the while by a process that never answered
        Refused, // the path cannot be ours (another user's thing stays); errno set
    };

    InstanceLock(FileLocker &locker, const char *lockPath, const char *requestSocket);

    // Takes the lock at once when it is free; while it is held, asks the
    // holder again and again for at most `waitMs` and takes the lock as soon
    // as it is let go.
    Outcome take(int waitMs);

private:
    FileLocker &locker;
    const char *lockPath;
    const char *requestSocket;
};

// Whether a service of root or of this program's user listens on
// `requestSocket` and answers "start://up" with its own text within
// `timeoutMs`. Another user's socket at the path never counts.
bool ownServiceAnswers(const char *requestSocket, int timeoutMs);
