// The media context of one package export, which every element writer
// reaches through its part (CPartBase::mediaContext): the picture export
// context of the DrawingML writers, the screen-resolution request and the
// caller's export record.
#pragma once

#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "foundation/string/qelstring.h"
#include "shape/render/imagesource.h"

#include <optional>

// What the caller of a package export asks for: a file save gives the kind
// of package and the target; the export of a copied selection gives none.
struct PackageExportRecord
{
    int mode = 0; // PackageExportMode
    CQelStringW path;
};

// The media of one export: the private folder of the pictures and media
// written for it, the picture resolution and the screen-resolution request;
// the caller's export record when it gave one (the presentation format of
// the extended properties is written only then).
class MediaExportContext : public Qel::Shape::OOXml::PictureExportContext
{
public:
    using PictureExportContext::PictureExportContext;
    bool screen = false;
    std::optional<PackageExportRecord> record;
};
