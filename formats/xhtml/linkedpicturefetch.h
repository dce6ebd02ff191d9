// The fetcher of web pictures that a deck links (a blip's r:link to an http
// or https address), as the program registers it with the picture fill
// reader: under the same setting as the HTML paste's web pictures (off by
// default), on a worker thread, within the paste's time and size limits,
// keeping only bytes that are a picture.
#pragma once

#include "formats/xhtml/htmlformatpictures.h"

#include <string>

// False, and nothing fetched, unless the user's settings allow web pictures.
bool FetchLinkedWebPicture(const std::string& url, std::string& bytes,
                           const HtmlFetcher& fetcher = HtmlCurlFetch);
// The same with the given limits, for callers that set their own.
bool FetchLinkedWebPicture(const std::string& url, std::string& bytes, const HtmlFetchLimits& limits,
                           const HtmlFetcher& fetcher);
