// Pictures in the VML of clipboard HTML: a picture shape (a v:shape of type
// 75 or a v:image) with a v:imagedata child naming the picture file and its
// colour and crop settings, read into a picture node (662) and written back
// as a v:shape of type "#_x0000_t75". Compressed metafiles (".emz", ".wmz")
// are unpacked into private temporary files on reading, under a size limit;
// metafiles are packed on writing into private temporary files that the
// writer's VmlPackedImages owns and deletes, or into the folder the write
// keeps its pictures in, so that the clipboard HTML refers to the
// compressed forms without touching the picture's own file. A picture's
// source is read as every picture of pasted HTML is (ResolveHtmlPicturePath:
// local regular files only, from the paste's own folder unless the settings
// allow any).
#pragma once

#include "formats/html/htmlnode.h"
#include "formats/html/vml/vmlelement.h"

#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

// Unpacked metafiles larger than this are not made.
constexpr size_t kMaxUnpackedImageBytes = size_t(64) << 20;

// The packed copies a writer made; deleted with the holder.
class VmlPackedImages
{
public:
    VmlPackedImages() = default;
    ~VmlPackedImages();
    VmlPackedImages(const VmlPackedImages&) = delete;
    VmlPackedImages& operator=(const VmlPackedImages&) = delete;

    void Add(std::string path) { m_paths.push_back(std::move(path)); }
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};

// A v:image, or a v:shape whose type is "#_x0000_t75".
bool IsVmlPictureElement(const pugi::xml_node& element);

// For ".emz" and ".wmz" (any case) the path of an unpacked temporary copy
// (".emf" or ".wmf"), empty when unpacking fails; other paths unchanged.
std::u16string UnpackImageFile(const std::u16string& path);
// For ".emf" and ".wmf" the path of a packed copy (".emz" or ".wmz"): in
// the folder when one is given (its owner removes it), else a private
// temporary file held by packed; empty when packing fails; other paths
// unchanged.
std::u16string PackImageFile(const std::u16string& path, VmlPackedImages& packed,
                             const std::u16string& folder = {});

// The picture's size in hundredths of a point (1/7200 inch, from its pixels
// and resolution; metafiles from their frame); false when it cannot be read.
bool MeasureVmlPicture(const std::string& path, LONG& width, LONG& height);

// The element's first v:imagedata into the picture node: false without one
// or without its src. The source is taken as a local picture relative to
// folder (the page's); a source that names none, or one the paste may not
// read, leaves the node without a path (its colour settings still read).
bool ReadImageData(const CZorHtmlNode& picture, const pugi::xml_node& element,
                   std::u16string_view folder = {});
// A v:imagedata child of the shape element from the picture node, metafiles
// packed (into folder when one is given).
void WriteImageData(pugi::xml_node shape, const CZorHtmlNode& picture, VmlPackedImages& packed,
                    const std::u16string& folder = {});

// Contrast from a gain and brightness from a black level, both 16.16 numbers
// with the suffix f or plain numbers; -100 to 100.
LONG VmlGainToContrast(std::u16string_view gain);
LONG VmlBlackLevelToBrightness(std::u16string_view blackLevel);

// Reads the picture element into a picture node with its box and stroke,
// appended to the parent (a paragraph or a group element) and placed by the
// group transform; null when the element has no usable v:imagedata or the
// parent is of another kind.
CZorHtmlNode* ReadVmlPicture(const pugi::xml_node& element, HtmlContext& document, const CZorHtmlNode& parent,
                             const VmlGroupTransform& transform = {}, std::u16string_view folder = {});
// Writes the picture node (with its box and stroke children) as a v:shape
// appended to the DOM parent; null without a box.
pugi::xml_node WriteVmlPicture(pugi::xml_node parent, const CZorHtmlNode& picture, bool inGroup,
                               VmlPackedImages& packed, const std::u16string& folder = {});
