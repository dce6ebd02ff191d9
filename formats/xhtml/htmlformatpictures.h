// Pictures of the HTML formatter. An IMG becomes a picture shape at the
// running position, sized by its width and height attributes or by the
// image's own pixel size. Local sources are read as the HTML reader reads
// them (regular files under its size cap, "file:" URLs, paths relative to
// the page). Pictures named by an http, https or ftp address are fetched only
// when the user's settings allow it (off by default): before the walk, on a
// worker thread, each download under a time limit and a size cap, into
// private temporary files that are deleted when the paste is over. Only the
// picture kinds told from the downloaded bytes themselves are kept.
#pragma once

#include "formats/xhtml/htmlformatcontext.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The settings key and value that allow fetching remote pictures (a DWORD,
// non-zero to allow; missing means not allowed).
extern const char16_t* const kHtmlPictureSettingsKey;
extern const char16_t* const kHtmlFetchPicturesValue;
// Whether the user's settings allow fetching remote pictures.
bool HtmlRemotePicturesAllowed();

struct HtmlFetchLimits
{
    // Seconds one download may take, and all downloads of a paste together.
    long timeoutSeconds = 15;
    long totalSeconds = 30;
    // The largest picture taken, in bytes.
    size_t maxBytes = 16u << 20;
    // The most pictures one paste fetches.
    size_t maxPictures = 32;
};

// Fetches an address into bytes within the limits; false on any failure
// (the bytes are then of no use). The default fetcher uses libcurl (http,
// https and ftp only; redirects among http and https); tests hand in their
// own.
using HtmlFetcher = std::function<bool(const std::string& url, const HtmlFetchLimits& limits,
                                       long timeoutSeconds, std::string& bytes)>;
bool HtmlCurlFetch(const std::string& url, const HtmlFetchLimits& limits, long timeoutSeconds,
                   std::string& bytes);

// The picture kind of the bytes ("png", "jpg", "gif" or "bmp"); empty for
// anything else.
std::string SniffPictureKind(std::string_view bytes);

// The source as an absolute http, https or ftp address, resolved against the
// base address when it has no scheme of its own ("&amp;" read as "&",
// quotes left out); empty for any other kind of source.
std::string ResolveRemotePicture(const std::string& baseUrl, const std::string& source);

// The remote picture addresses of the HTML, as the walk will resolve them
// (each once, in order of first appearance).
std::vector<std::string> CollectRemotePictures(std::string_view html);

// Remote pictures fetched into private temporary files, deleted with this
// object.
class HtmlPictureDownloads : public HtmlFetchedPictures
{
public:
    HtmlPictureDownloads() = default;
    ~HtmlPictureDownloads();
    HtmlPictureDownloads(const HtmlPictureDownloads&) = delete;
    HtmlPictureDownloads& operator=(const HtmlPictureDownloads&) = delete;

    // Fetches the addresses on a worker thread and waits for it; each
    // download that succeeds within the limits and holds a picture of an
    // allowed kind is written to a temporary file. Returns the number kept.
    size_t Fetch(const std::vector<std::string>& urls, const HtmlFetchLimits& limits,
                 const HtmlFetcher& fetcher = HtmlCurlFetch);
};

// Handles one IMG tag's attribute text.
void ReadImage(HtmlBuildContext& context, std::string_view attributes);
