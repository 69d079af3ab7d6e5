/*
 * Splits a command into words, checks their number and then changes the printer's status or starts
 * and stops it. All checks on a command come before its change, so a refused value leaves the
 * status as it was. The returned text is empty on success and otherwise holds the reason.
 */
#include "StateControl.h"

#include "PrinterStates.h"
#include "SimPrinter.h"

#include <sstream>

namespace sim {

namespace {

    bool byteValue(const std::string &text, uint8_t &value)
    {
        // Three digits at most keep std::stoi from overflowing, and the digit test rules out
        // signs: "007" gives 7, "-1" is refused, and "256" fails the range test below.
        if (text.empty() || text.size() > 3
            || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int number = std::stoi(text);
        if (number > 255)
            return false;
        value = uint8_t(number);
        return true;
    }

} // namespace

StateControl::StateControl(SimPrinter &printer)
    : m_printer(printer)
{ }

std::string StateControl::apply(const std::string &command)
{
    std::istringstream words(command);
    std::string verb, argument, extra;
    words >> verb >> argument >> extra;
    if (!extra.empty())
        return "too many words";
    const bool takesArgument = verb == "state" || verb == "toner" || verb == "printer-status";
    // The two are equal exactly when the word count is wrong: "state" alone gives true and true,
    // "off now" gives false and false.
    if (takesArgument == argument.empty())
        return takesArgument ? verb + " needs a value" : verb + " takes no value";

    uint8_t byte = 0;
    if (verb == "state") {
        const NamedState *named = stateNamed(argument);
        if (!named)
            return "no state named " + argument;
        show(m_printer.status(), named->state);
    } else if (verb == "toner" || verb == "printer-status") {
        if (!byteValue(argument, byte))
            return argument + " is not a number from 0 to 255";
        if (verb == "toner")
            m_printer.status().setTonerK(byte);
        else
            m_printer.status().setPrinterStatus(byte);
    } else if (verb == "off") {
        m_printer.stop();
    } else if (verb == "on") {
        // Switching on a printer that already runs counts as done and does not start it again.
        if (!m_printer.isRunning() && !m_printer.start())
            return "cannot serve again";
    } else {
        return "unknown command " + verb;
    }
    return {};
}

} // namespace sim
