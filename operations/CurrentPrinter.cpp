#include "CurrentPrinter.h"

#include "DeviceStatus.h"
#include "StatusPaser.h"
#include "files/UIConfig.h"
#include "vendor/FixedText.h"

#include <cstring>

namespace {

// Queue names, URIs and models are UTF-8 (CUPS's own encoding); a cut
// never splits a character and always leaves the terminating zero.
void copyUtf8(char *field, int width, const QString &text)
{
    FixedText::write(field, width, FixedText::utf8(text, width - 1));
}

// A level outside 0 to 100 means the printer reported none: show the last
// real one instead.
void settleToner(UIStruct_status *shown)
{
    if (shown->toner < 0 || shown->toner > 100)
        shown->toner = gbToner;
}

} // namespace

CurrentPrinter::CurrentPrinter(DeviceIOManager *commandDevices, DeviceIOManager *statusDevices)
    : m_commandDevices(commandDevices)
    , m_statusPaser(std::make_unique<StatusPaser>(statusDevices))
    , m_status(initialStatus())
{ }

CurrentPrinter::~CurrentPrinter() = default;

UIStruct_status CurrentPrinter::initialStatus()
{
    UIStruct_status shown;
    shown.status = UIStruct::Ready;
    shown.simple_status = UIStruct::Status_Ready;
    shown.toner = 50;
    shown.enableScan = shown.enableCopy = shown.enableSetting = true;
    shown.simple_status_str = QStringLiteral("空闲中");
    return shown;
}

void CurrentPrinter::showCode(int code, int toner)
{
    m_status.status = code;
    m_status.toner = toner;
    m_status.error_str = StatusPaser::getErrorStr(code, 0);
    StatusPaser::applyCode(code, &m_status);
}

bool CurrentPrinter::record(Printer_struct *out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_selected)
        *out = m_record;
    return m_selected;
}

UIStruct_status CurrentPrinter::status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

void CurrentPrinter::select(const UIStruct_device &device)
{
    Printer_struct printer;
    UIStruct_status working;
    uint64_t selection = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Printer_struct before = m_record;
        const bool hadPrinter = m_selected;
        copyUtf8(m_record.deviceUri, sizeof m_record.deviceUri, device.url);
        copyUtf8(m_record.name, sizeof m_record.name, device.name);
        copyUtf8(m_record.makeAndModel, sizeof m_record.makeAndModel, device.model);
        m_selected = true;
        const bool samePrinter = hadPrinter
            && strncmp(before.deviceUri, m_record.deviceUri, sizeof m_record.deviceUri) == 0
            && strncmp(before.name, m_record.name, sizeof m_record.name) == 0;
        if (!samePrinter) {
            showCode(UIStruct::Unknown, 0);
            m_status.aux_flag = false;
        }
        ++m_selection;
        printer = m_record;
        working = m_status;
        selection = m_selection;
    }
    // The first status at once, read outside the lock so that the poll and
    // the screens' status requests never wait on the printer.
    StatusPaser parser(m_commandDevices);
    if (parser.getUIStatus(&printer, &working) != 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (selection == m_selection) {
        m_status = working;
        settleToner(&m_status);
    }
}

void CurrentPrinter::setRecordStatus(int recordStatus)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.status = recordStatus;
}

void CurrentPrinter::refresh()
{
    Printer_struct printer;
    UIStruct_status working;
    uint64_t selection = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_selected) {
            showCode(UIStruct::Unknown, 0);
            return;
        }
        printer = m_record;
        if (printer.status == UIConfig::usb_error_scanning) {
            // Our own scan holds the printer: do not disturb it.
            showCode(UIConfig::usb_error_scanning, gbToner);
            return;
        }
        if (printer.status != 0)
            return;
        working = m_status;
        selection = m_selection;
    }
    // The read may take seconds; the command thread must not wait for it.
    if (m_statusPaser->getUIStatus(&printer, &working) != 0)
        return;

    std::lock_guard<std::mutex> lock(m_mutex);
    if (selection != m_selection)
        return; // another printer was chosen meanwhile: this status is not its
    m_status = working;
    if (gbBusytatus.exchange(false))
        showCode(UIConfig::usb_error_scanning, gbToner);
    settleToner(&m_status);
}
