#pragma once

#include <QString>

#include <atomic>

// The host's own shell, for fixed command lines only.

// Runs a fixed command line through the shell and returns its output: the
// first line only, or every line. Only for constant command lines: never
// build one from a queue name, an address or any other outside text.
QString run_command(const QString &commandLine, bool all);

// Whether `uname -a` names that distribution; set by check_ubuntu_os.
extern std::atomic<bool> bUbuntuOS;
QString check_ubuntu_os();
