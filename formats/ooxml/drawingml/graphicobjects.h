// The graphics of charts and embedded objects in graphic frames: their
// loaders (registered for the part being read before each frame) and
// savers (registered for the part being written). A chart keeps its chart
// part (and the parts that part relates) as the file had them and writes
// them back unchanged while no chart plug-in holds it. An embedded object
// keeps its stored bytes in the binary cache: a stored package (an .xlsx
// ...) stays a package of its own extension, anything else is written as a
// binary object part; a linked object keeps its path.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/shape/graphicloader.h"
#include "formats/ooxml/drawingml/shape/shapesaver.h"

class CPartBase;

// From the frame element only (a bare a:graphicData gives nothing).
class CZorChartLoader final : public Qel::Shape::OOXml::GraphicLoader
{
public:
    explicit CZorChartLoader(CPartBase& part) : m_part(part) {}
    std::unique_ptr<Qel::Shape::Form> LoadGraphicData(const OOXML::CSDObject*) override { return nullptr; }
    std::unique_ptr<Qel::Shape::Form> LoadFrame(const OOXML::CSDObject* frame) override;

private:
    CPartBase& m_part;
};

// The object's picture comes from its p:pic and, where the part has a
// legacy drawing, from the object's legacy twin in it.
class CZorOleLoader final : public Qel::Shape::OOXml::GraphicLoader
{
public:
    explicit CZorOleLoader(CPartBase& part) : m_part(part) {}
    std::unique_ptr<Qel::Shape::Form> LoadGraphicData(const OOXML::CSDObject*) override { return nullptr; }
    std::unique_ptr<Qel::Shape::Form> LoadFrame(const OOXML::CSDObject* frame) override;

private:
    CPartBase& m_part;
};

class CZorChartGraphicSaver final : public Qel::Shape::OOXml::GraphicSaver
{
public:
    bool Save(OOXML::CSDObject* graphicData, Qel::Shape::Form& graphic,
              Qel::Shape::OOXml::PictureExportContext* context) override;
};

// Writes the object's legacy twin into the part's legacy drawing first (the
// twin gives the object the spid written on p:oleObj).
class CZorOleGraphicSaver final : public Qel::Shape::OOXml::GraphicSaver
{
public:
    explicit CZorOleGraphicSaver(CPartBase* part = nullptr) : m_part(part) {}
    bool Save(OOXML::CSDObject* graphicData, Qel::Shape::Form& graphic,
              Qel::Shape::OOXml::PictureExportContext* context) override;

private:
    CPartBase* m_part;
};
