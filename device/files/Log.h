#pragma once

// The two plain-text logs the programs keep in /tmp. Every writer opens the
// file, writes one whole line with a single append and closes it again, so
// lines from several threads or programs never mix and reach the file even if
// the process ends right after.

// Start-up hook of both programs; nothing to prepare.
void init_log();

// One line "<14 digits of UTC time>---<pid>----:<message>" to UIConfig::log_file.
// Returns the length of the message, or -1 when the line could not be written.
int write_service_log(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The server log "/tmp/qnrk40server.log"; a line that cannot be written is lost.
extern const char *const server_log_file;
void write_server_log(const char *text); // "%s\n"
void write_server_log_str(const char *name, const char *value); // "%s=%s\n"
void write_server_log_int(const char *name, int value); // "%s=%d\n"
void write_server_log_plane(const char *name, int value, int count); // "%s=%d of (%d) plane\n"

// The local time as "%H:%M:%S" in a zero-filled 100-byte buffer from malloc;
// the caller frees it.
char *getTimeString();
