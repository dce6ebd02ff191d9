// Adding parts and relationships to a package the way the exporters need
// them. Names are numbered in the folders presentation packages use, below
// the folder of the package's main part ("/ppt/", "/theme/" ...). Parts made
// from a file read the file when the package is saved, so it must exist until
// then. The relationship ids answered are fresh ones ("rId7"); an empty
// answer means failure.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

namespace OOXML {

class COOXMLPart;

// A new part of a content type (OOX_ContentType) related from a part by a
// relationship type (OOX_RelationshipType); an XML part gets the empty root
// element of its kind. The relationship id goes to *relationshipId when asked.
// Stands for the part creators of the document classes (slide masters,
// layouts, slides, notes, comments, themes, properties ...).
COOXMLPart* CreateRelatedPart(COOXMLPart* from, int relationshipType, int contentType,
                              CQelStringW* relationshipId = nullptr);
// Relates an existing part of the same package.
CQelStringW AddPart(COOXMLPart* from, int relationshipType, COOXMLPart* target);

// Pictures.
CQelStringW CreateImagePart(COOXMLPart* from, const WCHAR* filePath, int flags = 0);
CQelStringW CreateExternalLinkImagePart(COOXMLPart* from, const WCHAR* target);
// Hyperlinks and other linked files.
CQelStringW CreateHyperlinkPart(COOXMLPart* from, const WCHAR* target);
CQelStringW CreateExternalLinkPart(COOXMLPart* from, const WCHAR* target);
// OLE objects: embedded (a copy of the file) or linked (the target text).
CQelStringW CreateOLEBinaryPart(COOXMLPart* from, const WCHAR* pathOrTarget, int flags, int embedded);
// Sounds and movies stored in the package, or linked.
CQelStringW CreateWAVBinaryPart(COOXMLPart* from, const WCHAR* filePath, const WCHAR* extension,
                                int flags = 0);
CQelStringW CreateAudioBinaryPart(COOXMLPart* from, const WCHAR* filePath, const WCHAR* extension,
                                  int flags = 0, int flags2 = 0);
CQelStringW CreateVideoBinaryPart(COOXMLPart* from, const WCHAR* filePath, const WCHAR* extension,
                                  int flags = 0, int flags2 = 0);
CQelStringW CreateExternalAudioPart(COOXMLPart* from, const WCHAR* target);
CQelStringW CreateExternalVideoPart(COOXMLPart* from, const WCHAR* target);
// Charts: a DrawingML chart part (its content is written by the caller), and
// the program's own binary chart (a compound file).
COOXMLPart* CreateChartPart(COOXMLPart* from, CQelStringW* relationshipId);
CQelStringW CreateBinChartPart(COOXMLPart* from, const WCHAR* filePath);
// The legacy VML drawing of a slide.
COOXMLPart* CreateOLEDrawingPart(COOXMLPart* from, CQelStringW* relationshipId = nullptr);
// Thumbnails: the package's (from the root part), and a theme package's two.
CQelStringW CreateThumbnailPart(COOXMLPart* root, const WCHAR* filePath, int flags = 0);
CQelStringW CreateAuxThumbnailPart(COOXMLPart* main, const WCHAR* filePath, int flags = 0);
CQelStringW CreateThemeThumbnailPart(COOXMLPart* main, const WCHAR* filePath, int flags = 0);

} // namespace OOXML
