#pragma once

#include <string>

namespace sim {

class SimPrinter;

// Changes a printer's state while it serves, one text command at a time:
// what a test, or the program's standard input, tells the printer.
//   state NAME          shows the named state (printer-sim --help lists them)
//   toner N             black toner level, 0 to 255
//   printer-status N    status code, 0 to 255
//   off                 switched off: no port answers, open connections drop;
//                       what the printer stores stays
//   on                  serving again, on the same ports
class StateControl
{
public:
    explicit StateControl(SimPrinter &printer);

    // "" once done, else why the command was not carried out.
    std::string apply(const std::string &command);

private:
    SimPrinter &m_printer;
};

} // namespace sim
