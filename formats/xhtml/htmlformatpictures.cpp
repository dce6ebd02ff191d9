/*
 * Finds the pictures an HTML page names, brings them into local files where needed and places them
 * as picture shapes. Remote addresses are collected in a pass of their own and downloaded on a
 * worker thread before the walk. During the walk ReadImage resolves each source again and looks
 * the result up among the downloads, so both passes must arrive at the same address text. Pictures
 * inside data: URLs are decoded as they are met. A temporary file belongs to the object that lists
 * its path, whose destructor deletes it; a file that never gets listed is removed on the spot.
 */
#include "formats/xhtml/htmlformatpictures.h"

#include "document/shapes/zorshape.h"
#include "formats/html/html/htmlreader.h"
#include "formats/xhtml/htmlformatstyles.h"
#include "formats/xhtml/htmlformattext.h"
#include "formats/xhtml/htmlformattokenizer.h"
#include "formats/xhtml/htmlformatwalk.h"
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/base/dynsymbol.h"
#include "platform/base/tempfile.h"
#include "platform/crypto/crypto.h"
#include "platform/registry/registry.h"
#include "platform/ui/progresspanel.h"
#include "platform/win/resource.h"
#include "shape/form/picture.h"
#include "shape/style/transformation.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>

using Qel::Memory::SharePtr;

const char16_t* const kHtmlPictureSettingsKey = u"Software\\Brimvale\\PellimoreViewer\\8.0\\Clipboard";
const char16_t* const kHtmlFetchPicturesValue = u"FetchWebPictures";

namespace {

// libcurl is loaded the first time a picture address is resolved or a
// picture fetched, by its fixed system name: the programs that never paste
// web pictures (the print roads, the tools) neither load it nor the network
// and security libraries it brings. Without it no address resolves and
// nothing is fetched.
struct CurlApi
{
    // The pointers take their types from curl's own header, so they follow its declarations
    // without the program linking to the library.
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_free) freeText = nullptr;
};

const CurlApi* Curl()
{
    // The static is set up once, even when several threads call at the same time. A failure is
    // kept as well: after one null answer the library is not tried again in this run.
    static const CurlApi* const api = []() -> const CurlApi* {
        void* module = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!module) return nullptr;
        static CurlApi loaded;
        // All ten symbols or none: a library that lacks one is closed and counts as absent, so
        // callers test only the table pointer and never a single function.
        const bool complete = QelLoadSymbol(module, "curl_global_init", loaded.globalInit) &&
                              QelLoadSymbol(module, "curl_easy_init", loaded.easyInit) &&
                              QelLoadSymbol(module, "curl_easy_setopt", loaded.easySetopt) &&
                              QelLoadSymbol(module, "curl_easy_perform", loaded.easyPerform) &&
                              QelLoadSymbol(module, "curl_easy_cleanup", loaded.easyCleanup) &&
                              QelLoadSymbol(module, "curl_url", loaded.url) &&
                              QelLoadSymbol(module, "curl_url_set", loaded.urlSet) &&
                              QelLoadSymbol(module, "curl_url_get", loaded.urlGet) &&
                              QelLoadSymbol(module, "curl_url_cleanup", loaded.urlCleanup) &&
                              QelLoadSymbol(module, "curl_free", loaded.freeText);
        if (!complete) {
            ::dlclose(module);
            return nullptr;
        }
        // The library stays loaded for the rest of the run.
        loaded.globalInit(CURL_GLOBAL_DEFAULT);
        return &loaded;
    }();
    return api;
}

// The three deleters use the table without a null test: a handle or text to release can only have
// come from a loaded table, and unique_ptr does not call its deleter for null.
struct CurlDeleter
{
    void operator()(CURL* curl) const { Curl()->easyCleanup(curl); }
};
struct CurlUrlDeleter
{
    void operator()(CURLU* url) const { Curl()->urlCleanup(url); }
};
struct CurlTextDeleter
{
    void operator()(char* text) const { Curl()->freeText(text); }
};

// Passed to WriteFetched as its user pointer. It borrows the caller's string, so both must stay in
// place until the transfer returns.
struct FetchSink
{
    std::string* bytes;
    size_t maxBytes;
};

// curl calls this for each piece that arrives and takes any answer other than the piece's size as
// an error. With a cap of 100 and 90 bytes held, a piece of 10 is kept and one of 11 is refused
// whole.
size_t WriteFetched(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<FetchSink*>(user);
    const size_t n = size * count;
    // More than the cap stops the transfer (curl reports a write error).
    if (sink->bytes->size() + n > sink->maxBytes) return 0;
    sink->bytes->append(data, n);
    return n;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && HtmlEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool WriteWholeFile(int fd, std::string_view bytes)
{
    // One write may take fewer bytes than offered: if 4 of 10 go out, the next turn offers the
    // remaining 6. On false a part may already be in the file, so callers delete it. The
    // descriptor stays theirs to close.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) return false;
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

} // namespace

bool HtmlRemotePicturesAllowed()
{
    CQelRegistry registry(kHtmlPictureSettingsKey, HKEY_CURRENT_USER);
    DWORD value = 0;
    // A value that cannot be read counts as no, so fetching needs a setting that is present and
    // not zero.
    if (!registry.GetDwordValue(nullptr, kHtmlFetchPicturesValue, &value)) return false;
    return value != 0;
}

bool HtmlCurlFetch(const std::string& url, const HtmlFetchLimits& limits, long timeoutSeconds,
                   std::string& bytes)
{
    // A transfer that fails halfway can leave part of a picture here, so the bytes count only when
    // the answer is true.
    bytes.clear();
    const CurlApi* api = Curl();
    // curl reads a timeout of 0 as no limit at all, so it must not get that far.
    if (!api || timeoutSeconds <= 0) return false;
    std::unique_ptr<CURL, CurlDeleter> curl(api->easyInit());
    if (!curl) return false;
    FetchSink sink{&bytes, limits.maxBytes};
    CURL* handle = curl.get();
    // The option call is variadic and converts nothing, so each number must already have the type
    // curl reads: long for switches and seconds, curl_off_t for the size. The chain ends at the
    // first option the loaded library refuses, and then nothing is transferred; the protocol
    // limits are therefore in force whenever a transfer starts. A redirect may not lead to ftp,
    // though the first address may. NOSIGNAL keeps curl's timeouts from using signals, which a
    // worker thread needs.
    const bool set =
        api->easySetopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp") == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_TIMEOUT, timeoutSeconds) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 10L)) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes)) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_WRITEFUNCTION, WriteFetched) == CURLE_OK &&
        api->easySetopt(handle, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    if (!set) return false;
    // FAILONERROR turns an HTTP status of 400 or above into a failure, so an error page is not
    // taken for a picture. MAXFILESIZE refuses a size announced up front; WriteFetched stops one
    // that shows only as the bytes arrive.
    return api->easyPerform(handle) == CURLE_OK;
}

// Judges by the leading bytes alone, not by a name or a declared type. The answer is also the kind
// given to QelCreateTempFile; empty means the data is dropped.
std::string SniffPictureKind(std::string_view bytes)
{
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "png";
    if (bytes.starts_with("\xFF\xD8\xFF")) return "jpg";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "gif";
    // Two letters could open plain text as well, so a least length is asked for too.
    if (bytes.size() >= 26 && bytes.starts_with("BM")) return "bmp";
    return {};
}

std::string ResolveRemotePicture(const std::string& baseUrl, const std::string& written)
{
    // The address as the page wrote it in its attribute: "&amp;" stands for
    // "&", and quotes are no part of it.
    std::string source;
    for (size_t at = 0; at < written.size(); ++at) {
        if (written[at] == '"' || written[at] == '\'') continue;
        source.push_back(written[at]);
        // The ampersand is already kept, so only the four characters after it are skipped:
        // "x&amp;y" gives "x&y". What was decoded is not read again, so "&amp;amp;" gives "&amp;".
        if (written.compare(at, 5, "&amp;") == 0) at += 4;
    }
    // The length 3 is spelled out because the literal starts with a null and would otherwise make
    // an empty set. A null inside the source would cut it short when it goes to curl as a C
    // string.
    if (source.empty() || source.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) return {};
    const CurlApi* api = Curl();
    if (!api) return {};
    std::unique_ptr<CURLU, CurlUrlDeleter> url(api->url());
    if (!url) return {};
    // A source with a colon is taken to bring its own scheme, and the base is then left aside. One
    // that starts with two slashes has none and takes the scheme of the base.
    const bool hasScheme = source.find(':') != std::string::npos;
    if (!hasScheme) {
        // With a base path of /a/b.html, the source c.png resolves to /a/c.png. Without a usable
        // base a relative source is not remote, and the empty answer lets ReadImage try it as a
        // local file.
        if (baseUrl.empty() || api->urlSet(url.get(), CURLUPART_URL, baseUrl.c_str(), 0) != CURLUE_OK)
            return {};
    }
    // Set over a base address, a relative reference resolves against it.
    if (api->urlSet(url.get(), CURLUPART_URL, source.c_str(), 0) != CURLUE_OK) return {};
    char* scheme = nullptr;
    if (api->urlGet(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
    // The holder takes curl's text at once, so every return below frees it.
    std::unique_ptr<char, CurlTextDeleter> schemeHolder(scheme);
    // Any other scheme, file among them, answers empty, which callers read as "not a remote
    // picture".
    if (!HtmlEqualsNoCase(scheme, "http") && !HtmlEqualsNoCase(scheme, "https") &&
        !HtmlEqualsNoCase(scheme, "ftp"))
        return {};
    char* whole = nullptr;
    if (api->urlGet(url.get(), CURLUPART_URL, &whole, 0) != CURLUE_OK) return {};
    std::unique_ptr<char, CurlTextDeleter> wholeHolder(whole);
    // Copied into the returned string before the holder frees curl's text.
    return whole;
}

std::vector<std::string> CollectRemotePictures(std::string_view html)
{
    std::vector<std::string> urls;
    std::set<std::string> seen;
    HtmlFormatReader reader(html);
    CHTMLFormatter formatter(reader);
    std::string tag, text, baseUrl;
    bool inHtml = false;
    while (formatter.ReadTag(tag, &text, false)) {
        // The flag is set only after this test, so text returned together with the HTML tag itself
        // can still give the base address; later text cannot.
        if (!inHtml && !text.empty()) baseUrl = ReadSourceUrl(baseUrl, text);
        const std::string name = HtmlTagName(tag);
        if (HtmlEqualsNoCase(name, "HTML")) inHtml = true;
        if (!HtmlEqualsNoCase(name, "IMG")) continue;
        std::vector<std::string> items;
        SplitAttributes(items, HtmlTagAttributes(tag), '=');
        std::string attribute, value;
        for (const std::string& item : items) {
            CutAttribute(item, '=', attribute, value);
            if (!HtmlEqualsNoCase(attribute, "SRC")) continue;
            std::string url = ResolveRemotePicture(baseUrl, value);
            // The set answers false for an address met before, so each is listed once, at its
            // first place in the page. The picture limit in Fetch therefore counts different
            // addresses.
            if (!url.empty() && seen.insert(url).second) urls.push_back(std::move(url));
        }
    }
    return urls;
}

HtmlInlinePictures::~HtmlInlinePictures()
{
    for (const std::string& path : files)
        std::remove(path.c_str());
}

std::string HtmlInlinePictures::Add(std::string_view url)
{
    // data:[<type>][;base64],<data>; only base64 pictures.
    const size_t comma = url.find(',');
    // Only pictures that were written and listed count towards the cap; refused ones do not use it
    // up.
    if (comma == std::string_view::npos || files.size() >= kMaxInlinePictures) return {};
    const std::string_view head = url.substr(0, comma);
    // Looks at the last seven characters before the comma, so a type with further parameters
    // passes too. The declared type itself is not used; the decoded bytes decide.
    if (head.size() < 7 || !StartsWithNoCase(head.substr(head.size() - 7), ";base64")) return {};
    std::string text;
    // Pages may wrap the data over several lines, so blanks and line breaks go before the length
    // is judged.
    for (char c : url.substr(comma + 1))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text.push_back(c);
    std::vector<BYTE> bytes;
    // Four letters carry three bytes, so the text's length bounds the result before anything is
    // decoded. For the cap of 16777216 bytes the limit is 5592405 * 4 + 4 = 22369624 letters, just
    // what a picture of that size takes with its padding.
    if (text.size() > kMaxInlinePictureBytes / 3 * 4 + 4 || !QelBase64Decode(text, bytes)) return {};
    const std::string data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string kind = SniffPictureKind(data);
    if (kind.empty()) return {};
    int fd = -1;
    const std::string path = QelCreateTempFile("pastedpicture", kind, &fd);
    if (path.empty()) return {};
    const bool written = WriteWholeFile(fd, data);
    ::close(fd);
    // The destructor deletes listed paths only, so a file cut short has to go here.
    if (!written) {
        std::remove(path.c_str());
        return {};
    }
    files.push_back(path);
    return path;
}

HtmlPictureDownloads::~HtmlPictureDownloads()
{
    for (const auto& [url, path] : files)
        std::remove(path.c_str());
}

namespace {

// What the download worker and the paste share: the worker may outlive a
// paste the user cancelled, so it owns its share.
struct FetchState
{
    // Guards done and kept. The cancelled flag is atomic instead, because the panel's Cancel sets
    // it and the worker reads it between downloads without taking the lock.
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::atomic<bool> cancelled{false};
    std::vector<std::pair<std::string, std::string>> kept;
};

void CancelFetch(void* data)
{
    // The panel holds a bare pointer to the state. It stays valid because Fetch keeps its own
    // share until after the panel is destroyed.
    static_cast<FetchState*>(data)->cancelled = true;
}

} // namespace

size_t HtmlPictureDownloads::Fetch(const std::vector<std::string>& urls, const HtmlFetchLimits& limits,
                                   const HtmlFetcher& fetcher)
{
    // No addresses or no fetcher means no thread and no panel.
    if (urls.empty() || !fetcher) return 0;
    auto state = std::make_shared<FetchState>();
    // The network is used on a worker thread only; each download has its
    // own time limit within what is left of the paste's.
    const auto work = [state, urls, limits, fetcher] {
        // The worker's inputs are captured by value, since the caller's lists may be gone while it
        // still runs. Its results gather in this local list, so the lock is not held during a
        // download.
        std::vector<std::pair<std::string, std::string>> kept;
        try {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(limits.totalSeconds);
            // The limit counts addresses tried, not pictures kept: a failed download uses up a
            // turn. Cancelling takes effect here, between downloads, and does not break off one
            // under way.
            for (size_t i = 0; i < urls.size() && i < limits.maxPictures && !state->cancelled; ++i) {
                // Rounded down to whole seconds, so less than one second left reads as 0 and ends
                // the loop.
                const long left = long(std::chrono::duration_cast<std::chrono::seconds>(
                                           deadline - std::chrono::steady_clock::now())
                                           .count());
                if (left <= 0) break;
                std::string bytes;
                // With 8 seconds left and a limit of 15 for each picture, this one gets 8.
                if (!fetcher(urls[i], limits, std::min(left, limits.timeoutSeconds), bytes)) continue;
                // The fetcher is supplied by the caller, so its result is held to the cap here
                // too.
                if (bytes.size() > limits.maxBytes) continue;
                const std::string kind = SniffPictureKind(bytes);
                if (kind.empty()) continue;
                int fd = -1;
                const std::string path = QelCreateTempFile("webpicture", kind, &fd);
                if (path.empty()) continue;
                const bool written = WriteWholeFile(fd, bytes);
                ::close(fd);
                if (!written) {
                    std::remove(path.c_str());
                    continue;
                }
                kept.emplace_back(urls[i], path);
            }
        } catch (const std::bad_alloc&) {
            // Out of memory: the pictures fetched so far are kept.
        }
        // The lock makes the handover a single step: the files either pass to the state for Fetch
        // to take or are deleted here, never both.
        const std::lock_guard<std::mutex> guard(state->lock);
        if (state->cancelled) {
            // Nobody takes them any more.
            for (const auto& [url, path] : kept)
                std::remove(path.c_str());
        } else {
            state->kept = std::move(kept);
        }
        state->done = true;
        state->changed.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        // No thread could be started: no picture is fetched.
        return 0;
    }
    // The window stays drawn and answers while the worker fetches: a panel
    // tells what it waits for, and its Cancel pastes without the pictures.
    CQelStringW title;
    title.LoadString(QelProgramStringModule(), 13295);
    // Without a panel the wait below still runs; it just cannot be cancelled from there.
    QelProgressPanel* panel = QelCreateProgressPanel(title.GetString(), CancelFetch, state.get());
    if (panel) QelShowProgressPanel(panel, true);
    std::unique_lock<std::mutex> wait(state->lock);
    while (!state->done && !state->cancelled) {
        // The wait releases the lock and ends after 30 milliseconds at the latest, so the window
        // keeps answering during a slow download. Events are handled unlocked, which lets the
        // worker store its result in the meantime.
        state->changed.wait_for(wait, std::chrono::milliseconds(30));
        wait.unlock();
        QelPumpUiEvents();
        wait.lock();
    }
    // Decided while the lock is held: either the worker is done and its files are in kept, or it
    // will find the flag set when it gets the lock and delete them itself.
    if (!state->done) state->cancelled = true;
    std::vector<std::pair<std::string, std::string>> kept = std::move(state->kept);
    wait.unlock();
    if (panel) QelDestroyProgressPanel(panel);
    for (auto& [url, path] : kept) {
        // An address already in the map keeps its earlier file; the new one would be in no list,
        // so it is deleted at once.
        auto [at, added] = files.emplace(url, path);
        if (!added) std::remove(path.c_str());
    }
    return kept.size();
}

void ReadImage(HtmlBuildContext& context, std::string_view attributes)
{
    float width = 0, height = 0;
    std::string source;
    std::vector<std::string> items;
    SplitAttributes(items, attributes, '=');
    std::string name, value;
    for (const std::string& item : items) {
        CutAttribute(item, '=', name, value);
        // When an attribute is repeated, the last one wins.
        if (HtmlEqualsNoCase(name, "width"))
            width = ParseLengthToUnits(value);
        else if (HtmlEqualsNoCase(name, "height"))
            height = ParseLengthToUnits(value);
        else if (HtmlEqualsNoCase(name, "SRC"))
            source = value;
    }
    if (source.empty()) return;

    std::u16string path;
    // The data: test comes before this result is looked at, and an empty result leads on to the
    // local cases.
    const std::string remote = ResolveRemotePicture(context.baseUrl, source);
    if (StartsWithNoCase(source, "data:")) {
        // A picture written into the page: its bytes, when they are a
        // picture of a known kind, go to a private temporary file the paste
        // deletes.
        path = QelUtf8ToUtf16(context.inlinePictures.Add(source));
    } else if (!remote.empty()) {
        // Remote pictures come only from what was fetched before the walk.
        if (!context.fetched) return;
        // The key is the resolved address, as CollectRemotePictures built it. A picture that was
        // not fetched, or failed, leaves nothing on the slide.
        const auto found = context.fetched->files.find(remote);
        if (found == context.fetched->files.end()) return;
        path = QelUtf8ToUtf16(found->second);
    } else if (source.find(':') == std::string::npos && StartsWithNoCase(context.baseUrl, "file:")) {
        // Relative to a page that is a local file.
        std::string base = context.baseUrl;
        // Keeps the base up to and including its last slash: a page at /a/page.html with the
        // source p.png gives /a/p.png.
        const size_t slash = base.rfind('/');
        if (slash != std::string::npos) base.resize(slash + 1);
        path = ResolveHtmlPicturePath(QelUtf8ToUtf16(base + source));
    } else {
        path = ResolveHtmlPicturePath(QelUtf8ToUtf16(source), context.baseFolder);
    }
    if (path.empty()) return;

    std::unique_ptr<Qel::Shape::Picture> picture = Qel::Shape::Picture::CreatePictureFromPath(
        CQelStringW(reinterpret_cast<const WCHAR*>(path.data()), int(path.size())), true, false);
    if (!picture) return;
    // Only a picture that can be read is placed; without a size of its own
    // it takes the image's.
    const Qel::Shape::SizeF natural = picture->GetImageSize();
    if (natural.width <= 0 || natural.height <= 0) return;
    // The given size counts only when both sides are above zero. A width of 200 without a height
    // is dropped, and both sides come from the image.
    if (!(width > 0 && height > 0)) {
        width = natural.width;
        height = natural.height;
    }
    // The picture is given away here, so its own size had to be read before.
    std::unique_ptr<CZorShape> shape =
        NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(picture))));
    if (!shape) return;
    // The picture stands below what came before it: the text read so far
    // is closed first (in a table it stays with its cell).
    if (!context.inTable) EndBlock(context);
    // The position is read only now because closing the text above may have moved it.
    shape->SetTransform(
        Qel::Shape::Transformation(Qel::Shape::OptRectF{1, 0.0f, context.position, width, height}, {}));
    AddShape(context, SharePtr<Qel::Shape::Form>::Adopt(std::move(shape)));
}
