// The desktop's clipboard on GTK behind the process's clipboard: offers by
// target name, rendered when another program asks, and the foreign content
// read back.
#include "platform/base/convert.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/systemclipboard.h"
#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"
#include "platform/win/refcounted.h"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace QelDesktopClipboardGtk {

// One offer of the process: the data object and the format behind each
// target handed to GTK.
struct DesktopOffer
{
    QelRefHolder<IDataObject> data; // one reference
    // Runs parallel to the target table: target i carries i as its info, so formats[info] leads
    // back to the format. A format with two target names stands here twice.
    std::vector<unsigned> formats;
};

bool IsTarget(GtkSelectionData* selection, const char* name)
{
    // The name is a fresh copy that belongs to this function, hence the g_free on the way out.
    gchar* target = gdk_atom_name(gtk_selection_data_get_target(selection));
    const bool same = target && std::strcmp(target, name) == 0;
    g_free(target);
    return same;
}

void RenderTarget(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer user)
{
    auto* offer = static_cast<DesktopOffer*>(user);
    // Returning without setting data leaves the request unanswered, and the asking program sees a
    // failed conversion. The same holds for the early return after GetData.
    if (!offer || !offer->data || info >= offer->formats.size()) return;
    FORMATETC wanted;
    wanted.cfFormat = offer->formats[info];
    wanted.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    if (offer->data->GetData(&wanted, &medium) != S_OK) return;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const auto* bytes = static_cast<const guchar*>(GlobalLock(medium.hGlobal));
        const size_t size = GlobalSize(medium.hGlobal);
        if (wanted.cfFormat == CF_UNICODETEXT) {
            // A global block can be larger than its text, so the string is cut at the first NUL:
            // an 8-byte block holding "Hi" gives 4 units, cut to 2. An odd last byte falls away in
            // the division.
            std::u16string text(reinterpret_cast<const char16_t*>(bytes), size / 2);
            if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
            const std::string utf8 = QelUtf16ToUtf8(text);
            gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                                   reinterpret_cast<const guchar*>(utf8.data()), gint(utf8.size()));
        } else if (wanted.cfFormat == CF_DIB) {
            // Other programs read bitmaps as BMP files.
            const std::vector<uint8_t> file = QelDibToBmpFile(bytes, size);
            // An empty result means that no file could be made of the bytes; the request then
            // stays unanswered instead of delivering an empty image.
            if (!file.empty())
                gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, file.data(),
                                       gint(file.size()));
        } else if (IsTarget(selection, "text/html")) {
            // Browsers and editors take the plain document under this name.
            const size_t start =
                CfHtmlDocumentStart(std::string_view(reinterpret_cast<const char*>(bytes), size));
            gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, bytes + start,
                                   gint(size - start));
        } else {
            gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, bytes, gint(size));
        }
    }
    // Runs for each successful GetData, also when the medium is of another kind. It can come this
    // early because GTK has copied the bytes by then.
    ReleaseStgMedium(&medium);
}

void OfferCleared(GtkClipboard*, gpointer user)
{
    // The clipboard gives the offer back here: it goes with this call.
    const std::unique_ptr<DesktopOffer> offer(static_cast<DesktopOffer*>(user));
    if (!offer) return;
    // Another owner (or a newer offer of ours) holds the clipboard now; the
    // process lets go of this content unless it already moved on.
    QelSystemClipboardLost(offer->data.get());
}

class DesktopClipboard final : public IQelSystemClipboard
{
public:
    void Offer(IDataObject* data) override
    {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        if (!clipboard) return;
        if (!data) {
            // No data means withdrawing the present offer; GTK then hands it to OfferCleared.
            gtk_clipboard_clear(clipboard);
            return;
        }
        auto offer = std::make_unique<DesktopOffer>();
        // Pays for the one reference that the holder keeps; the caller's own reference stays with
        // the caller.
        data->AddRef();
        offer->data.reset(data);
        std::vector<std::string> names;
        IEnumFORMATETC* formats = nullptr;
        if (SUCCEEDED(data->EnumFormatEtc(DATADIR_GET, &formats)) && formats) {
            FORMATETC format;
            ULONG fetched = 0;
            while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) {
                // tymed is a set of bits, so a format offered as a global block or a stream
                // passes. Formats without a global block are left out, because RenderTarget asks
                // for nothing else.
                if (!(format.tymed & TYMED_HGLOBAL)) continue;
                for (const std::string& name : QelDesktopClipboardTargets(format.cfFormat)) {
                    names.push_back(name);
                    offer->formats.push_back(format.cfFormat);
                }
            }
            formats->Release();
        }
        // The entries point into the strings of names, so they are filled after the last
        // push_back, which could move the strings. names must stay unchanged until the last use of
        // targets below.
        std::vector<GtkTargetEntry> targets(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            targets[i] = {const_cast<gchar*>(names[i].c_str()), 0, guint(i)};
        // Taking the clipboard makes GTK clear an earlier offer of ours, so OfferCleared can run
        // inside this call. On failure GTK ignores both callbacks, and the unique_ptr frees the
        // new offer.
        if (!gtk_clipboard_set_with_data(clipboard, targets.data(), guint(targets.size()), &RenderTarget,
                                         &OfferCleared, offer.get()))
            return;
        // The clipboard keeps the offer until it hands it to OfferCleared.
        static_cast<void>(offer.release());
        // Lets a clipboard manager take over these targets; without it Store would have nothing to
        // hand on.
        gtk_clipboard_set_can_store(clipboard, targets.data(), gint(targets.size()));
    }

    void Store() override
    {
        // Waits while the clipboard manager fetches the content through RenderTarget, so the data
        // object must still be able to render at this point.
        if (GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD))
            gtk_clipboard_store(clipboard);
    }

    bool ForeignHasFormat(UINT format) override
    {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        if (!clipboard) return false;
        // One available name is enough. The wait runs the main loop, so other events can be
        // dispatched before this returns.
        for (const std::string& name : QelDesktopClipboardTargets(format))
            if (gtk_clipboard_wait_is_target_available(clipboard, gdk_atom_intern(name.c_str(), FALSE)))
                return true;
        return false;
    }

    bool ForeignGetData(UINT format, std::vector<BYTE>& out) override
    {
        // Cleared first, so a false return leaves no bytes of an earlier call behind.
        out.clear();
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        if (!clipboard) return false;
        if (format == CF_UNICODETEXT) {
            // GTK converts whatever text target the owner offers to UTF-8.
            gchar* text = gtk_clipboard_wait_for_text(clipboard);
            if (!text) return false;
            const std::u16string wide = QelUtf8ToUtf16(text);
            g_free(text);
            const auto* bytes = reinterpret_cast<const BYTE*>(wide.c_str());
            // The terminating NUL is counted in, as readers of this format expect: "Hi" gives 3
            // units, 6 bytes.
            out.assign(bytes, bytes + (wide.size() + 1) * sizeof(char16_t));
            return true;
        }
        for (const std::string& name : QelDesktopClipboardTargets(format)) {
            GtkSelectionData* data =
                gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(name.c_str(), FALSE));
            if (!data) continue;
            const gint length = gtk_selection_data_get_length(data);
            const guchar* bytes = gtk_selection_data_get_data(data);
            // A negative length means that the owner delivered nothing. A length of zero is a
            // valid, empty answer even with a null pointer, except for a bitmap, which fails
            // below.
            bool got = length >= 0 && (bytes || length == 0);
            if (got && length > 0) out.assign(bytes, bytes + length);
            // A BMP file offered for the clipboard's bitmap: its DIB.
            if (got && format == CF_DIB) {
                out = QelBmpFileToDib(out.data(), out.size());
                // A file that gives no DIB does not end the search; the next target name is tried.
                got = !out.empty();
            }
            gtk_selection_data_free(data);
            if (got) return true;
        }
        return false;
    }
};

} // namespace QelDesktopClipboardGtk

IQelSystemClipboard* CQelGtkToolkit::DesktopClipboard()
{
    // Made on the first call and kept until the process ends; callers share this one object and
    // must not delete it.
    static QelDesktopClipboardGtk::DesktopClipboard bridge;
    return &bridge;
}
