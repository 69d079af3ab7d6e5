// Names of the colour files: the light-ink table that pixel-to-line reads,
// and the profile and table names of the colour methods. Every name is built
// in a buffer of QNZEL_NAME_BYTES; a name that does not fit is no name.

#include "ColourStages.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used when the caller gives no directory or one that ends in a separator; otherwise the tail of
// the directory takes its place.
constexpr const char *kDefaultPrefix = "Qobsa4e";
// Kinds of GetTablePathName.
constexpr int kTableDirectory = 1;
constexpr int kSystemDirectory = 2;
constexpr int kProfileDirectory = 4;

// Method bits of the profile and table names.
constexpr int kProfileMethod = 2;
constexpr int kScreenMethod = 5;
// The two Lab flags lie above the low four bits that select the method, so they are tested on the
// whole method value: 0x12 is method 2 with Lab input.
constexpr int kLabInput = 0x10;
constexpr int kLabOutput = 0x20;

// folder + prefix + file into name; false (and an empty name) when it does
// not fit.
bool SetName(char *name, const char *folder, const char *prefix, const char *file)
{
    const int written = snprintf(name, QNZEL_NAME_BYTES, "%s%s%s", folder, prefix, file);
    // snprintf returns the length the full name needs without its terminator, so 255 characters is
    // the longest name that fits and 256 already means a cut one.
    if (written < 0 || written >= QNZEL_NAME_BYTES) {
        name[0] = '\0';
        return false;
    }
    return true;
}

// A name that SetName emptied counts as unreadable too, because OpenRegularFile refuses an empty
// path; callers can therefore ignore SetName's result.
bool Readable(const char *path)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// The file name alone; prefixed tells the caller whether the name prefix goes in front, so kind 5
// with the default prefix becomes Qobsa4eN.icm. The Lab flag overrides the kind.
const char *InputProfile(int kind, int method, bool *prefixed)
{
    *prefixed = false;
    if (method & kLabInput)
        return "Lab-Profile.icc";
    switch (kind) {
    case 5:
        *prefixed = true;
        return "N.icm";
    case 6:
        *prefixed = true;
        return "V.icm";
    case 7:
        return "PFilmRGB.icm";
    case 8:
        return "NFilmRGB.icm";
    case 9:
    case 10:
        *prefixed = true;
        return "RGB.icm";
    default:
        return "EmbededRGB.icm";
    }
}

// Works as InputProfile does, but chooses by media: 1 to 4 take the prefix, while 5, 6 and the
// fallback name stand without it.
const char *OutputProfile(int media, int method, bool *prefixed)
{
    *prefixed = false;
    if (method & kLabOutput)
        return "Lab-Profile.icc";
    switch (media) {
    case 1:
        *prefixed = true;
        return "Pl.icm";
    case 2:
        *prefixed = true;
        return "C.icm";
    case 3:
        *prefixed = true;
        return "Ph.icm";
    case 4:
        *prefixed = true;
        return "T.icm";
    case 5:
        return "Glossy.icm";
    case 6:
        return "Matte.icm";
    default:
        return "sRGB Color Space Profile.icm";
    }
}

const char *TableName(int media, int method)
{
    // With both Lab flags set, the output flag wins.
    if (method & kLabOutput)
        return "RGB2PCS.LUT";
    if (method & kLabInput)
        return "PCS2RGB.LUT";
    static const char *const kByMedia[] = { "SRGB.LUT", "Plain.LUT", "Coated.LUT", "Photo.LUT",
        "Trans.LUT", "Glossy.LUT", "Matte.LUT" };
    // The range check keeps the index inside the table; media outside 1 to 6 gets entry 0.
    return (media >= 1 && media <= 6) ? kByMedia[media] : kByMedia[0];
}

int ProfileCode(int kind)
{
    switch (kind) {
    case 2:
        return 2;
    case 3:
        return 1;
    case 4:
        return 8;
    default:
        return 4;
    }
}

// Returns the positive code of the kind, or a negative error. A missing input profile ends the
// check at once; only the output profile has a substitute.
int CheckProfiles(char *inName, char *outName, int kind, int media)
{
    if (!Readable(inName)) {
        WriteStrLogFile("FileNameIn", "Can not open");
        return QNZEL_ERR_PROFILE_IN;
    }
    if (!Readable(outName)) {
        WriteStrLogFile("FileNameOut", "Can not open");
        char folder[QNZEL_NAME_BYTES];
        GetTablePathName(kTableDirectory, folder, sizeof folder);
        // The substitute comes from the table directory, not the caller's folder, and overwrites
        // outName, so the caller sees the name that was really opened.
        const bool replaced
            = media >= 1 && media <= 6 && SetName(outName, folder, "", "USWebCoatedSWOP.icc");
        if (!replaced || !Readable(outName)) {
            WriteStrLogFile("FileNameOut1", "Can not open");
            return QNZEL_ERR_PROFILE_OUT;
        }
    }
    WriteStrLogFile("FileNameIn", inName);
    WriteStrLogFile("FileNameOut", outName);
    return ProfileCode(kind);
}

// A table that cannot be opened is looked for as <prefix>lut.dat in the
// folder, then in the system directory.
int CheckTable(char *outName, const char *folder, const char *prefix, const char *label, int kind)
{
    // 0 means the name first built can be opened. Otherwise the result is kind, whether or not a
    // fallback is found; without one outName keeps its first name.
    if (Readable(outName)) {
        WriteStrLogFile(label, outName);
        return 0;
    }
    char system[QNZEL_NAME_BYTES];
    GetTablePathName(kSystemDirectory, system, sizeof system);
    char fallback[QNZEL_NAME_BYTES];
    // The cast gives both list elements the same type, which the braced list needs.
    for (const char *place : { folder, static_cast<const char *>(system) }) {
        if (SetName(fallback, place, prefix, "lut.dat") && Readable(fallback)) {
            // Copies the full buffer, so outName must have room for QNZEL_NAME_BYTES.
            memcpy(outName, fallback, sizeof fallback);
            WriteStrLogFile(label, outName);
            return kind;
        }
    }
    WriteStrLogFile(label, "Lut Not Exit");
    return kind;
}

} // namespace

extern "C" {

int OpenRegularFile(const char *path)
{
    if (!path || !path[0])
        return -1;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info;
    // Checks the open descriptor rather than the path, so the answer holds for the very file that
    // is returned. The caller closes it.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// path is both input and output: a folder, or empty for the table directory. The name is appended
// directly, so the folder must bring its own separator.
int GetOutputCMcmFile(char *path, int)
{
    if (!path)
        return QNZEL_ERR_GENERAL;
    if (!path[0])
        GetTablePathName(kTableDirectory, path, QNZEL_NAME_BYTES);
    const size_t length = strnlen(path, QNZEL_NAME_BYTES);
    static const char kName[] = "L_cm257.LUT";
    // sizeof kName counts the terminator, 12 bytes, so a folder of up to 244 characters fits. An
    // unterminated buffer measures 256 and is refused.
    if (length + sizeof kName > QNZEL_NAME_BYTES)
        return QNZEL_ERR_GENERAL;
    memcpy(path + length, kName, sizeof kName);
    return 0;
}

int GetProfilePath(char *path)
{
    if (path)
        GetTablePathName(kProfileDirectory, path, QNZEL_NAME_BYTES);
    return 0;
}

int GetColorFileName(
    const char *directory, char *inName, char *outName, int kind, int media, int method)
{
    if (!inName || !outName)
        return QNZEL_ERR_GENERAL;
    // A directory without a trailing separator ends in the name prefix.
    char folder[QNZEL_NAME_BYTES] = {};
    char prefix[QNZEL_NAME_BYTES] = {};
    snprintf(prefix, sizeof prefix, "%s", kDefaultPrefix);
    if (!directory || !directory[0]) {
        GetTablePathName(kTableDirectory, folder, sizeof folder);
    } else {
        const size_t length = strnlen(directory, QNZEL_NAME_BYTES);
        // At most 255 characters pass, so the copies below fit and the zeroed folder stays
        // terminated.
        if (length >= QNZEL_NAME_BYTES)
            return QNZEL_ERR_GENERAL;
        const char last = directory[length - 1];
        if (last == '/' || last == '\\') {
            memcpy(folder, directory, length);
        } else {
            // Walks back to just after the last separator: "/a/b/Xy" gives cut 5, folder "/a/b/"
            // and prefix "Xy". With no separator the folder is empty and everything is prefix.
            size_t cut = length;
            while (cut > 0 && directory[cut - 1] != '/' && directory[cut - 1] != '\\')
                --cut;
            memcpy(folder, directory, cut);
            memcpy(prefix, directory + cut, length - cut);
            prefix[length - cut] = '\0';
        }
    }
    // The table methods below set only outName, so for them inName stays the bare folder.
    SetName(inName, folder, "", "");
    SetName(outName, folder, "", "");

    bool prefixed = false;
    switch (method & QNZEL_METHOD_COLOUR_MASK) {
    case kProfileMethod: {
        const char *input = InputProfile(kind, method, &prefixed);
        SetName(inName, folder, prefixed ? prefix : "", input);
        // OutputProfile resets prefixed, so the input's choice does not carry over.
        const char *output = OutputProfile(media, method, &prefixed);
        SetName(outName, folder, prefixed ? prefix : "", output);
        return CheckProfiles(inName, outName, kind, media);
    }
    case QNZEL_COLOUR_GRAY_CURVE:
        SetName(outName, folder, "", "Gamma.LUT");
        return CheckTable(outName, folder, prefix, "ColorNameLUT", kind);
    case kScreenMethod:
        SetName(outName, folder, "", "Screen.dat");
        return CheckTable(outName, folder, prefix, "ScreenNameLUT", kind);
    default:
        SetName(outName, folder, "", TableName(media, method));
        return CheckTable(outName, folder, prefix, "ColorNameLUT", kind);
    }
}

} // extern "C"
