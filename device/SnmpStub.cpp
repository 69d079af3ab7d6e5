/*
 * Answers each lookup with -1 and leaves the output buffer untouched.
 */
#include "SnmpClient.h"
int snmpGetDeviceIdV4(const char *, char *, int) { return -1; }
int snmpGetDeviceIdV6(const char *, char *, int) { return -1; }
int snmp_get_deviceSN(const char *, char *, int) { return -1; }
