#pragma once

// The CUPS queue tools (lpadmin, lpstat) the programs use. Every tool runs from an
// argument list without a shell (runProcess), so a queue name or an address
// can only ever be one argument.

// Re-points the queue at the printer's raw socket on `address` (an IPv4
// literal when `ipv4` is set, else IPv6) through lpadmin, and makes the
// address the queue's location. Returns 1 when lpadmin changed the queue; 0
// when it refused or could not run, the queue name is empty or the address
// is not an IP literal of that kind.
int setPrinterSocketUri(const char *queue, const char *address, const char *unused, bool ipv4);

// Whether lpstat lists a job of the queue.
bool printer_is_printing(const char *queue);
