/*
 * Defines the shared paths and codes once with external linkage, so that including the header only
 * refers to them; write_service_log, for one, appends to log_file.
 */
#include "files/UIConfig.h"

namespace UIConfig {

const char *const status_lock_file = "/tmp/.qnzelstatus_lock_m3";
const char *const status_file = "/tmp/.qnzelstatus_m3";
const char *const print_ipinfo_file = "/tmp/.qnzelprintipinfo_m3";
const char *const lock_vopscan_info_file = "/tmp/.scanner_info";
const char *const lock_stm_file = "/tmp/.stm_lock";
const char *const lock_scan_info_file = "/tmp/.qnzelscan_used";
const char *const lock_scan_file = "/tmp/.qnzelscan_lock";
const char *const log_file = "/tmp/qnzel4qservice.log";

const int usb_error_printing = 1;
const int usb_error_scanning = 106;
// Needs more than eight bits: cut down to one byte it would read as 0.
const int usb_error_usb_locked = 256;

} // namespace UIConfig
