#pragma once

#include "files/FileLocker.h"

class AppServer;
class Watcher;

// The status service's process-wide objects, owned by its main thread.
namespace ServicePaths {
extern const char *const lock_file; // "/tmp/.qnzelservice_locker_m3", one service at a time
extern const char *const socket; // "/tmp/qnzeltransrw_m3", the request socket
} // namespace ServicePaths

extern FileLocker app_file_locker;
extern AppServer *app_server;
extern Watcher *watcher;

// Takes the single-instance lock, opens the request socket and starts the
// status thread (with the address-repair server): 0; -1 when another
// service holds the lock and answers on the request socket (nothing is
// created then); -2, logged, when a fixed path in /tmp is held by another
// user and cannot be taken back, or when the lock stays held by a process
// that does not answer (stopService then removes what was made).
int startService();
// Tears down what startService made and releases the lock.
void stopService();
// The whole program: 0 when another service runs and answers, 1 when the
// service cannot be set up, else the event loop's code.
int runService(int &argc, char **argv);

// Forwards one request to the service socket and leaves its reply in
// `buffer` (unchanged when nobody listens, cleared when the peer closes
// without a reply).
void relayTransRequest(char *buffer, int length);
