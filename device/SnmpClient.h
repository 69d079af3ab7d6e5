/*
 * Declares three lookups by host, each taking an output buffer and its size.
 */
#pragma once
int snmpGetDeviceIdV4(const char *host, char *out, int outSize);
int snmpGetDeviceIdV6(const char *host, char *out, int outSize);
int snmp_get_deviceSN(const char *host, char *out, int outSize);
