#pragma once

#include <QString>

// The MAC address text of the device at the IPv4 address `address`: a ping
// fills the neighbour table, then `arp -n -a <address>` is read, and when
// that gives no MAC address, the entry of `ip neigh` whose address field is
// exactly `address`. Returns what the lookup printed in the MAC address's
// place (callers check for ':'), or the empty text. ping, arp and ip are
// found through PATH and run without a shell; anything but an IP address
// literal is refused before a tool runs.
QString get_MacAddressforIP(const QString &address);
