#include "formats/strings.h"

#include "platform/win/resource.h"

#include <iterator>

namespace {

const QelStringResource kFormatsStrings[] = {
    // The extension of the document's temporary copy.
    {222, u"tmp"},
    // Opening and saving packages.
    {280, u"This file is protected with a kind of encryption that cannot be opened, or with the "
          u"standard's default password."},
    {281, u"Some parts of %s could not be read. Open what could be read?"},
    {282, u"Some parts of the presentation could not be read and were left out."},
    {291, u"The file %s could not be opened."},
    {319, u"Reading the presentation..."},
    {320, u"Writing the presentation..."},
    {427, u"screen"},
    {449, u"The password is not correct, or the file could not be decrypted."},
    {17612, u"There is not enough free disk space to save the file."},
    // Names and descriptions of the formats.
    {17500, u"PPTXInternalShapes"},
    {17501, u"Shapes copied from presentation programs"},
    {17502, u"PPTXInternalSlides"},
    {17503, u"Slides copied from presentation programs"},
    {17504, u"PPTXInternalTable"},
    {17505, u"Text copied from presentation programs"},
    {17506, u"PPTXInternalText"},
    {17508, u"Tolvira 2010 Native"},
    {17509, u"Slides and shapes of this program"},
    {17510, u"BMP"},
    {17511, u"Bitmap"},
    {17512, u"DIB"},
    {17513, u"Device-independent bitmap"},
    {17514, u"GIF"},
    {17515, u"GIF picture"},
    {17516, u"JPEG"},
    {17517, u"JPEG picture"},
    {17518, u"META"},
    {17519, u"Windows metafile"},
    {17520, u"MSDO"},
    {17521, u"Office drawing shapes"},
    {17522, u"PNG"},
    {17523, u"PNG picture"},
    {17525, u"Plain text"},
    {17527, u"TIFF picture"},
    {17529, u"Unicode text"},
    {17531, u"HTML"},
    {17532, u"VMTP"},
    {17533, u"Design template"},
    {17534, u"ZTHEME"},
    {17535, u"Theme"},
    {17536, u"ODP"},
    {17537, u"OpenDocument presentation"},
    {17538, u"PDF"},
    {17539, u"PDF document"},
    {17540, u"POTX"},
    {17541, u"Presentation template"},
    {17542, u"PPSX"},
    {17543, u"Slide show"},
    {17544, u"PPTX"},
    {17545, u"Presentation"},
    {17546, u"THMX"},
    {17547, u"Office theme"},
};

} // namespace

HMODULE FormatsResourceModule()
{
    static const bool registered = [] {
        QelRegisterStringResources(QelGetProgramInstance(), kFormatsStrings, std::size(kFormatsStrings));
        return true;
    }();
    (void)registered;
    return QelGetProgramInstance();
}
