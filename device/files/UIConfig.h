#pragma once

// The paths and codes that the panel and the status service must agree on
// byte for byte. Each program links its own copy of this file.
namespace UIConfig {

extern const char *const status_lock_file; // lock around every status-file access
extern const char *const status_file; // the printer status file
extern const char *const print_ipinfo_file; // the printer-address file
extern const char *const lock_vopscan_info_file; // device URI of the USB printer a program has open
extern const char *const lock_stm_file; // held while a USB printer is open
extern const char *const lock_scan_info_file; // USB device in use by the scan side
extern const char *const lock_scan_file; // held by the scan side while it scans
extern const char *const log_file; // the service log

// Why a USB printer could not be opened.
extern const int usb_error_printing; // its CUPS queue is printing
extern const int usb_error_scanning; // a scan uses it
extern const int usb_error_usb_locked; // the arbitration lock cannot be taken

} // namespace UIConfig
