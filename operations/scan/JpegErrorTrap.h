#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg's error manager for the panel's JPEG codec. libjpeg requires that
// its fatal-error handler never returns; the standard one ends the process.
// This one writes the message to the debug stream and jumps back to the
// setjmp of the codec call that was running, which then fails that page.
//
// Every codec function that calls into libjpeg sets `jump` first, and holds
// no object with a destructor across those calls.
struct JpegErrorTrap
{
    jpeg_error_mgr manager; // first: libjpeg sees this struct as its error manager
    std::jmp_buf jump;
    bool shortData = false; // the data ended before the picture did

    jpeg_error_mgr *install();
};
