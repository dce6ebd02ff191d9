/*
 * Answers requests for the file chooser from one of two places: a responder set with
 * QelSetFileDialogResponder if there is one, otherwise the UI toolkit; with neither, the request
 * returns false. The responder pointer is the only state kept here, and while it is set nothing is
 * added to the recent documents either. Parsing filter lists and editing favourites work on their
 * arguments alone.
 */
#include "platform/ui/filedialog.h"

#include "platform/base/convert.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/ui.h"

namespace {

QelFileDialogResponder g_responder = nullptr;

// A folder with or without its closing separators.
std::u16string FolderKey(const std::u16string& folder)
{
    std::u16string key = folder;
    // The size test keeps "/" whole and keeps back() from being called on an empty key.
    while (key.size() > 1 && key.back() == u'/')
        key.pop_back();
    return key;
}

} // namespace

bool QelEditFavourite(std::vector<std::u16string>& favourites, const std::u16string& from,
                      const std::u16string& to)
{
    if (to.empty() || to[0] != u'/') return false;
    const std::u16string fromKey = FolderKey(from), toKey = FolderKey(to);
    auto edited = favourites.end();
    for (auto it = favourites.begin(); it != favourites.end(); ++it) {
        const std::u16string key = FolderKey(*it);
        // The first entry equal to `from` is the one to change, so giving it its own folder again
        // is no clash. The list is written only after the whole loop, so a refusal leaves it as it
        // was.
        if (key == fromKey && edited == favourites.end())
            edited = it;
        else if (key == toKey)
            return false;
    }
    if (edited == favourites.end()) return false;
    *edited = toKey;
    return true;
}

std::vector<QelFileFilter> QelParseFilterList(const std::u16string& text)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : text) {
        if (c == u'|' || c == u'\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    std::vector<QelFileFilter> filters;
    // "A|*.a|B" makes three parts, and B, having no patterns, gives no filter.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;
        QelFileFilter filter;
        filter.name = parts[i];
        std::u16string pattern;
        // The added ';' flushes the last pattern. Only leading spaces go: "*.a; *.b" gives "*.a"
        // and "*.b".
        for (char16_t c : parts[i + 1] + u';') {
            if (c == u';') {
                if (!pattern.empty()) filter.patterns.push_back(pattern);
                pattern.clear();
            } else if (c != u' ' || !pattern.empty()) {
                pattern += c;
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

bool QelRunFileDialog(HWND owner, const QelFileDialogRequest& request, QelFileDialogAnswer& answer)
{
    // Filter, favourites and pane start from the request, so an answer that doesn't touch them
    // hands them back unchanged.
    answer = QelFileDialogAnswer();
    answer.filterIndex = request.filterIndex;
    answer.favourites = request.favourites;
    answer.pane = request.pane;
    if (g_responder) return g_responder(request, answer) && !answer.paths.empty();
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit && toolkit->RunFileDialog(owner, request, answer);
}

void QelAddRecentDocument(const std::u16string& path)
{
    if (g_responder || path.empty()) return;
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->AddRecentDocument(path);
}

void QelSetFileDialogResponder(QelFileDialogResponder responder)
{
    g_responder = responder;
}
