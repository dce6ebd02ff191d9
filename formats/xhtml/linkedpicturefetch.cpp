#include "formats/xhtml/linkedpicturefetch.h"

#include <thread>

bool FetchLinkedWebPicture(const std::string& url, std::string& bytes, const HtmlFetcher& fetcher)
{
    return FetchLinkedWebPicture(url, bytes, HtmlFetchLimits{}, fetcher);
}

bool FetchLinkedWebPicture(const std::string& url, std::string& bytes, const HtmlFetchLimits& limits,
                           const HtmlFetcher& fetcher)
{
    bytes.clear();
    if (!fetcher || !HtmlRemotePicturesAllowed()) return false;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    // The network is used on a worker thread only; the reader waits for it
    // within the download's time limit.
    bool fetched = false;
    std::string got;
    std::thread worker([&] { fetched = fetcher(url, limits, limits.timeoutSeconds, got); });
    worker.join();
    if (!fetched || got.empty() || got.size() > limits.maxBytes || SniffPictureKind(got).empty())
        return false;
    bytes = std::move(got);
    return true;
}
