#pragma once

#include <cstdint>

// One CUPS printer queue, copied by value between the layers.
struct Printer_struct {
    char name[256];
    char makeAndModel[256];
    char deviceUri[256];
    char connectTo[256];
    bool isDefault;
    bool isConnected;
    int status;
};

// The status block a printer reports, base64-coded after "STS:" in its
// IEEE-1284 device id. The byte offsets are the printer's own format.
// clang-format off
#pragma pack(push, 1)
struct DeviceStatus_struct {
    uint8_t TonelStatusLevelK;      // 0
    uint8_t TonelStatusLevelC;      // 1
    uint8_t TonelStatusLevelM;      // 2
    uint8_t TonelStatusLevelY;      // 3
    uint8_t DrumStatusLifeRemain;   // 4
    uint8_t CoverStatusFlags;       // 5
    uint8_t PaperTrayStatus;        // 6
    uint8_t PaperSize;              // 7
    uint8_t OutputTrayLevel;        // 8
    uint8_t PrinterStatus;          // 9
    char OwnerName[32];             // 10
    char DocuName[32];              // 42
    uint8_t ErrorCodeGroup;         // 74
    uint8_t ErrorCodeID;            // 75
    uint16_t PrintingPage;          // 76, little-endian
    uint16_t Copies;                // 78, little-endian
    uint32_t TotalCounter;          // 80, little-endian
    uint8_t reserved1[16];          // 84
    uint8_t PaperType;              // 100
    uint8_t NonVornTonerMode;       // 101
    uint8_t AioStatus;              // 102
    uint8_t bPhyPrinterStatus;      // 103
    uint8_t LowTonerAlert;          // 104
    uint8_t reserved2[3];           // 105; byte 105 is passed on as "spare"
};
#pragma pack(pop)
// clang-format on
static_assert(sizeof(DeviceStatus_struct) == 108, "the printer's status block is 108 bytes");

// The integers derived from a DeviceStatus_struct; names are the status-file keys.
struct PrinterStatus_struct {
    int PrinterStatus;
    int trayPaperTrayStatus;
    int TonelStatusLevelC;
    int TonelStatusLevelM;
    int TonelStatusLevelY;
    int TonelStatusLevelK;
    int ErrorCodeGroup;
    int ErrorCodeID;
    int PaperSize;
    int PaperType;
    int NonVornTonerMode;
    int LowTonerAlert;
    int spare;
    int job;
    int drum;
};

struct PrinterInfo_struct {
    PrinterStatus_struct status;
    Printer_struct printer;
};
