// Whose the news of a changed address is: the address file keeps one record
// of it per queue, and every local user may ask on the address-repair socket.
#include "AddressNotices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uid_t panel = 1000;
constexpr uid_t stranger = 65534;

// One check: who asked, with which last flag, what the check read from the
// address file, and what the user is told and may write to the file.
struct Step
{
    uid_t user;
    bool last;
    bool noticed;
    bool told;
    bool lastForFile;
};

struct Story
{
    const char *name;
    std::vector<Step> steps;
};

const Story stories[] = {
    { "news read by a stranger's check is the panel's too",
        { { panel, false, false, false, false }, { stranger, false, true, true, false },
            { panel, false, false, true, false }, { panel, false, false, false, false } } },
    { "a stranger's last question leaves the panel's watch on",
        { { panel, false, false, false, false }, { stranger, true, false, false, false },
            { panel, true, false, false, true } } },
    { "the panel asking alone ends its watch with its last question",
        { { panel, true, false, false, true } } },
    { "news after the panel's last question is not kept for it",
        { { panel, true, false, false, true }, { stranger, false, true, true, false },
            { panel, false, false, false, false } } },
    { "a check reads the news for its own user, who asked first",
        { { panel, false, true, true, false }, { panel, false, false, false, false } } },
};

} // namespace

TEST(AddressNotices, Stories)
{
    for (const Story &story : stories) {
        SCOPED_TRACE(story.name);
        AddressNotices notices;
        int index = 0;
        for (const Step &step : story.steps) {
            SCOPED_TRACE(index++);
            const AddressNotices::Check check
                = notices.begin(QStringLiteral("Office"), step.user, step.last);
            EXPECT_EQ(check.lastForFile, step.lastForFile);
            // Another printer's news is its own.
            const AddressNotices::Check other
                = notices.begin(QStringLiteral("Lobby"), step.user, false);
            EXPECT_FALSE(notices.end(other, false));
            EXPECT_EQ(notices.end(check, step.noticed), step.told);
        }
    }
}
