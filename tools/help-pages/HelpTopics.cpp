/*
 * Works out which help documents exist for a language by asking HelpPages for the document of
 * every status code, with the flag off and on. topicOf() finds or creates the entry, and
 * forLanguage() fills it with the statuses that show the link.
 */
#include "HelpTopics.h"

#include "HelpPages.h"
#include "StatusPaser.h"
#include "UIStruct.h"

namespace {

// The status codes the panel can hold: the printer's and its own.
constexpr int lastStatus = UIStruct::Not_Support_CMD;

bool showsDetailsLink(int status)
{
    const int state = StatusPaser::getSimpleStatus(status);
    return state == UIStruct::Status_Error || state == UIStruct::Status_Warning;
}

bool asksForCartridge(int status)
{
    return status == UIStruct::TonerEnd1 || status == UIStruct::TonerEnd2
        || status == UIStruct::TonerNearEnd || status == UIStruct::NoTonerCartridge;
}

// The reference points into the vector, so it holds only until the next append; the caller fetches
// a new one in each pass.
HelpTopic &topicOf(QVector<HelpTopic> &topics, const QString &document)
{
    for (HelpTopic &topic : topics) {
        if (topic.document == document)
            return topic;
    }
    topics.append(HelpTopic());
    topics.last().document = document;
    return topics.last();
}

} // namespace

namespace HelpTopics {

QVector<HelpTopic> forLanguage(const QString &language)
{
    // Ready has no page of its own, so its document is the general one.
    const QString general = HelpPages::documentNumber(UIStruct::Ready, language, false);
    QVector<HelpTopic> topics;
    for (int status = 0; status <= lastStatus; ++status) {
        for (const bool gvt : { false, true }) {
            HelpTopic &topic = topicOf(topics, HelpPages::documentNumber(status, language, gvt));
            // This runs before the link check, so a document stays listed even if its statuses
            // remain empty.
            topic.general = topic.document == general;
            if (!showsDetailsLink(status) || topic.statuses.contains(status))
                continue;
            topic.statuses.append(status);
            topic.cartridgeGuide = topic.cartridgeGuide || asksForCartridge(status);
        }
    }
    return topics;
}

} // namespace HelpTopics
