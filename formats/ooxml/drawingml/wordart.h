// Word art in a shape tree. The program's word-art element (zp:glyphora: the
// settings as attributes, the text as zp:text, the shape's non-visual and
// shape properties as a p:sp has them) becomes a CZorGlyphora in a slide
// shape, or in a placeholder when its p:nvPr holds a p:ph. Word art is
// written as an mc:AlternateContent: the word-art element in a choice that
// requires the program's namespace, and a plain p:sp with the outline as
// its geometry as the fallback other programs read.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/shape/shapesaver.h"

class CPartBase;

class CZorGlyphoraLoader final : public Qel::Shape::OOXml::ShapeLoader
{
public:
    explicit CZorGlyphoraLoader(CPartBase* part) : m_part(part) {}
    // The library's steps (the form is kept even when they fail), then the
    // element's settings; empty when the form is no word art.
    Qel::Memory::SharePtr<Qel::Shape::Form> Load(const OOXML::CSDObject* element) override;
    // A new word-art shape wrapped as the element asks (slide shape or placeholder).
    std::unique_ptr<Qel::Shape::Form> CreateForm(const OOXML::CSDObject* element) override;
    bool ReadDrawingProps(const Qel::Shape::OOXml::LoadContext& context) override;
    bool ReadApplicationProps(const Qel::Shape::OOXml::LoadContext& context) override;
    // The zp:text child replaces the text; always true.
    bool ReadContents(const OOXML::CSDObject* element) override;

private:
    CPartBase* m_part;
};

// Writes word art into a zp:glyphora (without geometry) or into the
// fallback p:sp (with the outline as geometry). Only the word-art element
// gets the text child: a p:sp has no place for it.
class CZorGlyphoraSaver final : public Qel::Shape::OOXml::ShapeSaver
{
public:
    CZorGlyphoraSaver(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, bool writeGeometry,
                      CPartBase* part)
        : ShapeSaver(form, writeGeometry), m_part(part)
    {}
    bool WriteDrawingProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool WriteApplicationProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool WriteContents(Qel::Shape::OOXml::SaveContext& context) override;
    bool Finish(Qel::Shape::OOXml::SaveContext& context) override;

private:
    CPartBase* m_part;
};

// The word art as an mc:AlternateContent child of the parent (p:spTree or a
// group); 0, with nothing added, when the form is no word art or either
// branch cannot be written.
int ExportWordArt(OOXML::CSDObject* parent, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                  CPartBase& part);
