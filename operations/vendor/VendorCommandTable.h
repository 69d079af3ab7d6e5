#pragma once

#include <vector>

// The sizes of every vendor command the panel sends. A class and
// sub-command that is not here is never put on the wire.
struct VendorCommandSize
{
    bool isSet = false;
    int requestSize = 0; // whole request, header included
    int replySize = 0; // whole reply, header included
    int wireSubCommand = 0; // the sub-command byte actually sent

    // Payload area of a set, data area of a get.
    int area() const { return isSet ? requestSize - 11 : replySize - 11; }
};

struct VendorCommandId
{
    int commandClass;
    int subCommand;
};

class VendorCommandTable
{
public:
    // False for a class and sub-command outside the table.
    static bool find(int commandClass, int subCommand, VendorCommandSize *size);
    // Every class and sub-command that find sizes.
    static std::vector<VendorCommandId> commands();
};
