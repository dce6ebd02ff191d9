#include "platform/ui/filedialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FileDialogTest {

TEST(FileDialogFavourites, AnEditedFavouriteNamesTheNewFolderInItsPlace)
{
    using List = std::vector<std::u16string>;
    const List start = {u"/decks", u"/home/u/talks/", u"/srv/shared"};
    struct Case
    {
        const char16_t* from;
        const char16_t* to;
        bool done;
        List after;
    };
    const Case cases[] = {
        // In its place, without the closing separators.
        {u"/home/u/talks", u"/home/u/old talks//", true, {u"/decks", u"/home/u/old talks", u"/srv/shared"}},
        // The favourite is found however its folder is written.
        {u"/decks/", u"/archive", true, {u"/archive", u"/home/u/talks/", u"/srv/shared"}},
        // Unchanged folder: still the same favourite.
        {u"/srv/shared", u"/srv/shared/", true, {u"/decks", u"/home/u/talks/", u"/srv/shared"}},
        // Refused, the list as it was: another favourite names the folder,
        // the edited one is none, the new folder is empty or relative.
        {u"/decks", u"/srv/shared/", false, start},
        {u"/elsewhere", u"/archive", false, start},
        {u"/decks", u"", false, start},
        {u"/decks", u"talks", false, start},
    };
    for (const Case& c : cases) {
        List list = start;
        EXPECT_EQ(QelEditFavourite(list, c.from, c.to), c.done);
        EXPECT_EQ(list, c.after);
    }
}

} // namespace FileDialogTest
