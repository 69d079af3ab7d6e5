#include "scan/JpegErrorTrap.h"

#include <QDebug>

#include <jerror.h>

namespace {

JpegErrorTrap *trapOf(j_common_ptr cinfo)
{
    return reinterpret_cast<JpegErrorTrap *>(cinfo->err);
}

void writeMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    qDebug() << "[JpegCodec]" << text;
}

[[noreturn]] void leave(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(trapOf(cinfo)->jump, 1);
}

void note(j_common_ptr cinfo, int level)
{
    // A corrupt-data warning: libjpeg goes on with grey, but a picture whose
    // data stopped early is not a page, whether the file ended or an end
    // marker came before the picture's last row. Nothing more of it is
    // decoded.
    if (level < 0) {
        const int code = cinfo->err->msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
            trapOf(cinfo)->shortData = true;
            leave(cinfo);
        }
        if (cinfo->err->num_warnings == 0)
            (*cinfo->err->output_message)(cinfo);
        ++cinfo->err->num_warnings;
    }
}

} // namespace

jpeg_error_mgr *JpegErrorTrap::install()
{
    jpeg_std_error(&manager);
    manager.error_exit = leave;
    manager.output_message = writeMessage;
    manager.emit_message = note;
    shortData = false;
    return &manager;
}
