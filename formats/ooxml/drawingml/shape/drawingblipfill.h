// DrawingML picture fills: blipFill and its blip (the embedded or linked
// picture, crop, stretch and tile values, the picture effects and the
// program's artistic effect extension) to and from the shape library's
// picture brush; and the picture files written for the image parts of a
// package export.
//
// Pictures come from the package, from local files and, where the program
// allows it, from the web: a linked picture is read when its target is a
// local "file:" URI (as a regular file of limited size, by the render
// layer), or fetched by the registered fetcher when its target is an http or
// https address; any other link (a share) is kept with its target. A link
// that cannot be read or fetched gives way to the embedded picture, or draws
// as the missing-picture placeholder without one.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "ooxml/sdobject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OOXML {
class COOXMLPart;
}

namespace Qel::Shape {
class Art;
class ImageBrush;
namespace Render {
class ImageSource;
class RenderData;
} // namespace Render
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

// The files written for the pictures of one package export. They go into a
// private folder made for the context (created exclusively, readable by the
// user only) and are deleted, with the folder, when the context dies.
class PictureExportContext
{
public:
    // resolution: dots per inch of the written pictures; 0 keeps each
    // picture's own.
    explicit PictureExportContext(float resolution = 0.0f);
    ~PictureExportContext();
    PictureExportContext(const PictureExportContext&) = delete;
    PictureExportContext& operator=(const PictureExportContext&) = delete;

    float resolution = 0.0f;
    // Every picture is rendered and written as PNG.
    bool renderAll = false;

    // The private folder, made on first use; empty when it cannot be made.
    const std::string& GetFolder();
    const std::vector<CQelStringW>& GetWrittenFiles() const { return m_written; }
    bool IsWritten(const CQelStringW& path) const;
    void AddWritten(const CQelStringW& path) { m_written.push_back(path); }
    // Keeps a rendered picture alive as long as the context.
    void KeepRenderResult(const Memory::SharePtr<Render::RenderData>& data) { m_rendered.push_back(data); }

private:
    std::string m_folder;
    std::vector<CQelStringW> m_written;
    std::vector<Memory::SharePtr<Render::RenderData>> m_rendered;
};

// Fetches the picture of an http or https address into bytes; false when it
// may not or cannot (the link then gives way to the embedded picture). The
// program registers one that asks the user's settings first; without one,
// web links are never fetched.
using LinkedPictureFetcher = std::function<bool(const std::string& url, std::string& bytes)>;
void SetLinkedPictureFetcher(LinkedPictureFetcher fetcher);

// Whether an element is a picture fill (a:blipFill, p:blipFill, pic:blipFill,
// xdr:blipFill).
bool IsPictureFillElement(const OOXML::CSDObject* element);

// The picture brush of a picture fill element (or of a bare a:blip). A blip
// always gives a picture: one that cannot be found or decoded draws as the
// missing-picture placeholder and keeps its bytes and link. None only when
// the element is neither.
std::unique_ptr<ImageBrush> DrawingBlipFillImport(const OOXML::CSDObject* fill);
// Sets the brush's picture and picture effects from a blip.
void DrawingBlipImport(ImageBrush& brush, const OOXML::CSDObject* blip);

// Writes the brush's own values into a picture fill element.
void DrawingBlipFillExport(const ImageBrush& brush, OOXML::CSDObject* fill, PictureExportContext* context);
// Writes the picture effects and the picture reference into a blip; false
// when the brush has no picture or its file cannot be made.
bool DrawingBlipExport(OOXML::CSDObject* blip, const ImageBrush& brush, PictureExportContext* context);

struct PictureFile
{
    bool done = false;
    CQelStringW path;
};
// Makes the file that becomes an image part: the picture's bytes copied, or
// converted to PNG (bitmaps, pictures at another resolution, rendered
// pictures). force writes a linked picture too; an artistic effect renders
// the picture through it.
PictureFile ExportPictureFile(PictureExportContext& context, bool force, const Render::ImageSource* source,
                              const Art* art);

// The picture of a related part of the package (by relationship id),
// registered by its part name and bytes. A part that cannot be found or read
// gives the source of an empty path (a picture that draws as the
// placeholder); nothing is ever read from a file named by the package.
Memory::SharePtr<Render::ImageSource> EmbeddedImageSource(OOXML::COOXMLPart* part, const CQelStringW& id);

// The target of a relationship of a part as written in the package, with
// "%20" and "%22" decoded; empty for an id the part does not know.
CQelStringW RelationshipTargetPath(OOXML::COOXMLPart* part, const WCHAR* id);

} // namespace Qel::Shape::OOXml
