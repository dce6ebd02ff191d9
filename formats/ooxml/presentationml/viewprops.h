// The view properties (p:viewPr): the last view, the normal, slide, outline,
// notes text, slide sorter and notes views with their scales, origins and
// guides, and the grid spacing.
//
// Lengths convert between the file and the document's units (the shape
// engine's units per inch) rounding to the nearest unit both ways, so a
// value read and written back is the value read, save after save. The grid
// spacing is EMU in the file.
#pragma once

#include "formats/ooxml/package/elementreaders.h"
#include "formats/ooxml/presentationml/importhelper.h"

class ViewProperties;

// The grid spacing's bounds in EMU (about a millimetre and two inches); a
// spacing with one side outside them gets the bound on both sides.
inline constexpr int64_t kMinGridSpacingEmu = 36004;
inline constexpr int64_t kMaxGridSpacingEmu = 1828668;

// A guide's position: file units (576 per inch, as the file format's
// conversion constants give them) to document units and back.
int32_t GuidePositionFromFile(int64_t pos, double unitsPerInch);
int64_t GuidePositionToFile(int32_t position, double unitsPerInch);
// The grid spacing of the file (cx, cy in EMU) clamped as above, in
// document units; and the document's spacing as the file's EMU, clamped.
std::pair<int32_t, int32_t> GridSpacingFromFile(int64_t cx, int64_t cy, double unitsPerInch);
std::pair<int64_t, int64_t> GridSpacingToFile(int32_t x, int32_t y, double unitsPerInch);

class CZOR_ViewProperties : public CSDImportHelper<CZOR_ViewProperties>
{
public:
    CZOR_ViewProperties(OOXMLElement* source, CPartBase* part, ViewProperties& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;
    // lastView and showComments, then the children.
    int ImportWithAttributes();

private:
    int ReadNormalView(OOXMLElement* element);
    int ReadSlideView(OOXMLElement* element);
    int ReadOutlineView(OOXMLElement* element);
    int ReadNotesTextView(OOXMLElement* element);
    int ReadSorterView(OOXMLElement* element);
    int ReadGridSpacing(OOXMLElement* element);

    ViewProperties& m_target;
};

// Reads p:viewPr into new view properties that the document takes; 0 when a
// part of it failed (what was read is kept).
int ImportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document);
// Fills p:viewPr from the document's view properties (0 without them).
int ExportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document);

void RegisterViewPropertyReaders();
void RegisterViewPropertyWriters();
