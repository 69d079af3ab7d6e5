/*
 * Each begin() needs its end(): the first enters the user under the printer, the second shares out
 * the news and removes finished entries.
 */
#include "AddressNotices.h"

AddressNotices::Check AddressNotices::begin(const QString &printer, uid_t user, bool last)
{
    std::map<uid_t, bool> &users = asking[printer];
    // emplace leaves an existing entry alone, so news still waiting for this user survives another
    // question.
    users.emplace(user, false);
    const bool alone = users.size() == 1;
    return { printer, user, last, last && alone };
}

bool AddressNotices::end(const Check &check, bool noticed)
{
    const auto printer = asking.find(check.printer);
    if (printer == asking.end())
        return noticed;
    std::map<uid_t, bool> &users = printer->second;
    if (noticed) {
        for (auto &user : users)
            user.second = true;
    }
    bool told = noticed;
    const auto own = users.find(check.user);
    if (own != users.end()) {
        // May be true although this check read nothing: another user's check left the news here.
        told = own->second;
        if (check.last)
            users.erase(own);
        else
            own->second = false;
    }
    if (users.empty())
        asking.erase(printer);
    return told;
}
