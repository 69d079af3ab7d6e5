#pragma once

#include <QString>

#include <map>
#include <sys/types.h>

// The news of a changed printer address, kept for each user who asks about
// the printer on the address-repair socket.
//
// The address file holds that news once per queue: a forced check arms the
// queue's watch, the status loop records a change it then sees, and the next
// forced check reads the record and clears it; a check with the last flag
// ends the watch. Every local user may ask on the socket, so the news one
// check reads is handed to every user asking about the printer, and only a
// user who asks alone may end the watch: another user's question neither
// uses up the panel's news nor ends the watch the panel set.
//
// Checks of one printer run one after another (LocalServer); main thread only.
class AddressNotices
{
public:
    // One user's check of one printer, from begin to end.
    struct Check
    {
        QString printer;
        uid_t user;
        bool last; // the user's last question about the printer
        bool lastForFile; // the last flag the address check may hand to the address file
    };

    // The user's check begins: from now on the user asks about the printer.
    Check begin(const QString &printer, uid_t user, bool last);
    // The check ended, having read `noticed` from the address file: news for
    // every user asking about the printer. The answer for the check's user,
    // whose news is then told; after the user's last question the user asks
    // no more.
    bool end(const Check &check, bool noticed);

private:
    // Per printer: the users asking, each with whether news waits for them.
    std::map<QString, std::map<uid_t, bool>> asking;
};
