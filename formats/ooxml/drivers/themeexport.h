// COOXMLTheme_Export: writes a document's slide masters with their layouts
// and themes as a theme package (a theme manager main part that relates the
// presentation in its theme form, no slides), with the picture of the first
// master as the package's three thumbnails. Every page is written through
// the model: nothing is copied from the package the document came from.
#pragma once

#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"

#include <map>
#include <memory>
#include <string>

namespace OOXML {
class COOXMLPart;
}
namespace Qel::Shape {
class Theme;
}

class CPresentationPart;

class COOXMLTheme_Export : public COOXMLFilterBase
{
public:
    COOXMLTheme_Export();

    // Into the theme package the exporter owns (its main part created).
    // False when the document has no master or a part could not be written.
    bool ExportThemePackage(CZorDocument* document, bool screenRequest, float pictureResolution);
    // After the package was saved: the temporary pictures go.
    void FinishExport();
    MediaExportContext& GetMediaContext() { return *m_media; }

protected:
    ~COOXMLTheme_Export() override;

private:
    bool ExportThemeMasters(OOXML::COOXMLPart* presentationPart);
    bool ExportThemeThumbnails();

    // The theme parts written, by theme: two themes of one name are two
    // parts, as in a presentation package.
    std::map<const Qel::Shape::Theme*, OOXML::COOXMLPart*> m_themesWritten;
    std::shared_ptr<CPresentationPart> m_presentationPart;
    std::unique_ptr<MediaExportContext> m_media;
    std::string m_thumbnail;
};

// Writes the document's masters as a theme package of the mode (the program's
// theme or an office theme) at the path, beside the target and renamed over
// it; the document itself is left as it was. False, and nothing written,
// when the document has no master or a part could not be written.
[[nodiscard]] bool WriteThemePackage(CZorDocument* document, const WCHAR* path, int mode, bool screenRequest,
                                     float pictureResolution);
