// The design catalogue: the design templates the program offers, grouped in
// categories. A category file (UTF-16 text) names, in the section of the
// interface language ("[Enu]" ...), each category and its folder; each folder
// lists its designs in a "design.ini" (names = design file = picture). The
// user's own designs, an empty further category and the entry that stands
// for no design complete it. Missing files leave their lists empty.
#pragma once

#include "foundation/string/qelstring.h"

#include <memory>
#include <vector>

struct DesignEntry
{
    CQelStringW name;       // the first of its names
    CQelStringW designFile; // path of the design template
    std::vector<CQelStringW> names;
    CQelStringW picture; // path of the preview picture
    std::shared_ptr<void> object;
    int tag = 0;
};

struct DesignList
{
    std::vector<DesignEntry> entries;
    CQelStringW iniPath;
    // Paths taken as written, not relative to the folder of the list.
    bool pathsAsWritten = false;

    // Reads "design.ini" of the folder; a file that cannot be read leaves the
    // list empty and sets the error state.
    void Read(const CQelStringW& folder, bool asWritten);
};

struct DesignCategory
{
    CQelStringW name;
    DesignList list;
};

class DesignCatalogue
{
public:
    // Builds the whole catalogue from the category file; never fails.
    explicit DesignCatalogue(const CQelStringW& categoryFilePath);
    // The same for a language name given by the caller ("Kor", "Enu", "Jpn" or empty).
    DesignCatalogue(const CQelStringW& categoryFilePath, const CQelStringW& language);

    std::vector<DesignCategory> categories;
    DesignCategory userCategory;
    DesignCategory extraCategory;
    DesignEntry defaultDesign;

private:
    void Build(const CQelStringW& categoryFilePath, const CQelStringW& language);
};

// The lines of a UTF-16LE text file as the catalogue reads them: byte order
// marks dropped, lines ending at LF, CR LF or CR,
// cut after 1000 characters; false when the file cannot be read.
bool ReadDesignCatalogueLines(const CQelStringW& path, std::vector<std::u16string>& lines);
