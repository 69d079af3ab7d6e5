#pragma once

// The names under which the suite makes a file, a folder or a socket before
// it is whole and in place: "<stem>.qnzel-<kind>-XXXXXX<suffix>", six random
// letters or digits in place of the Xs. The mark is the suite's own, so that
// nothing a person or another program names can be taken for what a killed
// writer of ours left (LeftoverFiles): ".report.backup.pdf" beside
// "report.pdf" is the user's, however much it looks like a temporary name.
class TemporaryName
{
public:
    enum class Kind {
        Save, // a file written beside its target, then renamed over it
        ScanFolder, // a run's private scan folder in /tmp
        Lock, // a lock file made and locked, then linked or exchanged into place
        Socket, // a socket bound and listening, then renamed over its path
    };

    // What stands between the stem and the random part (".qnzel-save-").
    static const char *mark(Kind kind);
    // The random part's place, as mkostemp, mkdtemp and QTemporaryFile take it.
    static constexpr const char *randomPart = "XXXXXX";
    static constexpr int randomLength = 6;
};
