#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Finds the family's printers on every attached IPv4 network: an SNMP
// GetRequest for sysObjectID.0 goes to each network's broadcast address and
// then to every host address of the network, and whoever answers with one of
// the family's identifiers is a printer. It blocks for the whole search (up
// to a minute of sending per network) and must never run against a network
// that is not the machine's own: tests give it loopback interfaces.

// One printer found; the list is the caller's (freeDiscoveredPrinters).
struct DiscoveredPrinter
{
    char ip[64]; // IPv4 address text of the printer that answered
    uint32_t flags; // kDiscoveredOnNetwork
    char model[32]; // model name of the identifier that matched
    DiscoveredPrinter *next;
};
constexpr uint32_t kDiscoveredOnNetwork = 0x10000;

// One IPv4 address of an interface, in host byte order.
struct Ipv4Interface
{
    std::string name;
    uint32_t address = 0;
    uint32_t netmask = 0;

    // {"lo", "127.0.7.1", 24}; an address that does not parse gives 0.0.0.0.
    static Ipv4Interface make(const char *name, const char *address, int prefixLength);
};

// The system's IPv4 interface addresses, without 127.0.0.1 on "lo"; false
// when the list cannot be read.
bool systemIpv4Interfaces(std::vector<Ipv4Interface> *interfaces);

// Appends every printer found on the system's interfaces to *list (no
// address twice) and adds their number to *count. False when `count` is
// null, no identifier encodes or a socket cannot be made; true otherwise,
// also when the interfaces cannot be read (nothing is found then).
bool discoverPrinters(DiscoveredPrinter **list, int *count);
// The same on the given interfaces instead of the system's.
bool discoverPrintersOn(
    const std::vector<Ipv4Interface> &interfaces, DiscoveredPrinter **list, int *count);

void freeDiscoveredPrinters(DiscoveredPrinter *list);
