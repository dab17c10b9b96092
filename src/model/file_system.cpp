/*
 * Builds the message for a failed replace: the reason, then one sentence for each place the user's
 * content can be found, or "Nothing was written." when none was kept.
 */
#include "model/file_system.h"

std::string DescribeReplaceFailure(std::string_view reason, std::string_view path, const KeptContent& kept) {
    std::string text(reason);
    const auto sentence = [&](std::string_view words) {
        // A space goes in only after existing text, so an empty reason gives no leading space.
        if (!text.empty()) text += ' ';
        text += words;
    };
    const auto quoted = [](std::string_view name) { return "\"" + std::string(name) + "\""; };
    if (kept.targetUnchanged) sentence("The previous content of " + quoted(path) + " is unchanged.");
    if (!kept.newContentAt.empty()) sentence("The new content was kept in " + quoted(kept.newContentAt) + ".");
    if (!kept.previousContentAt.empty()) sentence("The previous content is in " + quoted(kept.previousContentAt) + ".");
    if (!kept.targetUnchanged && kept.newContentAt.empty() && kept.previousContentAt.empty()) sentence("Nothing was written.");
    return text;
}
